// The play-area bounds: opaque near the centre, fading out with distance,
// and kept visible (fade f) close to the plane given by the normal in the
// green and blue coordinates.
#include "Common.hlsli"

Texture2D diffuseTexture : register(t0);
SamplerState diffuseSampler : register(s0);

struct Varyings
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float fade : TEXCOORD2;
};

Varyings VSMain(VertexInput input)
{
    Varyings output;
    output.position = CLIP_POSITION(input.position);
    output.uv = input.texRed;
    float3 world = mul(model, float4(input.position, 1.0)).xyz;
    output.world = world;
    float3 normal = mul((float3x3)model, float3(input.texGreen.x, input.texGreen.y, input.texBlue.x));
    normal = normalize(normal);
    float d = abs(dot(world, normal));
    output.fade = 0.2 - 0.2 * min(2.5 * (d - 0.2), 1.0);
    return output;
}

float4 PSMain(Varyings input) : SV_TARGET
{
    float3 rgb = diffuseTexture.Sample(diffuseSampler, input.uv).rgb;
    float distance = length(input.world);
    return float4(rgb, max(1.0 - 1.25 * distance, input.fade));
}
