// What every shader pair shares: the entity constants at vertex constant
// slot 0 (written as rows by the backend) and the 40-byte vertex.
// Written for the plain subset of HLSL that every shader-model 4.0 compiler
// takes: no calls of user functions, no ternary operator, and intrinsics
// limited to dot, mul, min, max, abs, normalize, length, saturate, lerp.

cbuffer EntityConstantsBuffer : register(b0)
{
    row_major float4x4 mvp;    // offset 0
    row_major float4x4 model;  // offset 64
    float4 color;              // offset 128
};

struct VertexInput
{
    float3 position : POSITION;
    float2 texRed : TEXCOORD0;
    float2 texGreen : TEXCOORD1;
    float2 texBlue : TEXCOORD2;
    float weight : TEXCOORD3;
};

// A macro, not a function: calls of user functions are not part of that subset.
#define CLIP_POSITION(position) mul(mvp, float4((position), 1.0))
