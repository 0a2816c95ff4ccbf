// Each colour channel sampled at its own coordinates, scaled by the tenth
// vertex float.
#include "Common.hlsli"

Texture2D diffuseTexture : register(t0);
SamplerState diffuseSampler : register(s0);

struct Varyings
{
    float4 position : SV_POSITION;
    float2 uvRed : TEXCOORD0;
    float2 uvGreen : TEXCOORD1;
    float2 uvBlue : TEXCOORD2;
    float weight : TEXCOORD3;
};

Varyings VSMain(VertexInput input)
{
    Varyings output;
    output.position = CLIP_POSITION(input.position);
    output.uvRed = input.texRed;
    output.uvGreen = input.texGreen;
    output.uvBlue = input.texBlue;
    output.weight = input.weight;
    return output;
}

float4 PSMain(Varyings input) : SV_TARGET
{
    float red = diffuseTexture.Sample(diffuseSampler, input.uvRed).r;
    float green = diffuseTexture.Sample(diffuseSampler, input.uvGreen).g;
    float blue = diffuseTexture.Sample(diffuseSampler, input.uvBlue).b;
    return float4(float3(red, green, blue) * input.weight, 1.0);
}
