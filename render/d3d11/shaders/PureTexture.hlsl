// The copy path's shader: the texture times the entity colour.
#include "Common.hlsli"

Texture2D diffuseTexture : register(t0);
SamplerState diffuseSampler : register(s0);

struct Varyings
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float4 tint : TEXCOORD1;
};

Varyings VSMain(VertexInput input)
{
    Varyings output;
    output.position = CLIP_POSITION(input.position);
    output.uv = input.texRed;
    output.tint = color;
    return output;
}

float4 PSMain(Varyings input) : SV_TARGET
{
    return diffuseTexture.Sample(diffuseSampler, input.uv) * input.tint;
}
