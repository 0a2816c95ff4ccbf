// A cube map seen from inside; the depth is always the far end.
#include "Common.hlsli"

TextureCube cubeMap : register(t0);
SamplerState samTriLinearSam : register(s0);

struct Varyings
{
    float4 position : SV_POSITION;
    float3 direction : TEXCOORD0;
};

Varyings VSMain(VertexInput input)
{
    Varyings output;
    float4 p = CLIP_POSITION(input.position);
    output.position = float4(p.x, p.y, p.w, p.w);
    output.direction = input.position;
    return output;
}

float4 PSMain(Varyings input) : SV_TARGET
{
    return cubeMap.Sample(samTriLinearSam, input.direction);
}
