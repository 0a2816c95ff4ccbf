// The entity colour alone.
#include "Common.hlsli"

struct Varyings
{
    float4 position : SV_POSITION;
    float4 tint : TEXCOORD1;
};

Varyings VSMain(VertexInput input)
{
    Varyings output;
    output.position = CLIP_POSITION(input.position);
    output.tint = color;
    return output;
}

float4 PSMain(Varyings input) : SV_TARGET
{
    return input.tint;
}
