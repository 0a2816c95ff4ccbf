// Glyphs: the colour comes from the vertex, the coverage from the red
// channel of the texture.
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
    output.tint = float4(input.texGreen.x, input.texGreen.y, input.texBlue.x, color.a);
    return output;
}

float4 PSMain(Varyings input) : SV_TARGET
{
    float coverage = diffuseTexture.Sample(diffuseSampler, input.uv).r;
    return float4(input.tint.xyz, coverage * input.tint.w);
}
