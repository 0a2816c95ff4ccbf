/*
 * Turns vertex buffer bytes and entity constants into clip-space vertices with four float4
 * registers, all on the CPU. EntityConstants::Read and FetchVertex supply the two inputs of
 * RunVertexProgram, which transforms the position and fills the registers the chosen program uses.
 * PixelProgramInputs is the other half of that contract: its mask names the components a pixel
 * program reads, so it has to change together with the registers written here. No state is kept
 * between calls, and missing or short data becomes zeros instead of an error.
 */
#include "VertexPrograms.h"

#include <cmath>
#include <cstring>

namespace QuorD3D11::Raster {
namespace {

using QuorShaderPrograms::Program;

// Row-major 4x4 matrix times (x, y, z, 1).
void Transform(const float m[16], const float p[3], float out[4]) {
  // Each output is one matrix row times (p, 1), so the translation sits in elements 3, 7 and 11:
  // an identity matrix with m[3] = 5 takes (1, 2, 3) to (6, 2, 3, 1).
  for (int r = 0; r < 4; ++r) {
    out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
  }
}

void Set(float reg[4], float x, float y, float z, float w) {
  reg[0] = x;
  reg[1] = y;
  reg[2] = z;
  reg[3] = w;
}

// The fade of the boundary program: how close the world position lies to the
// plane through the origin with the normal the vertex carries (in model
// space, turned by the model matrix). Below 0.2 the value rises above 0.2.
float ChaperoneFade(const EntityConstants& k, const VertexInput& in, const float world[3]) {
  const float n0[3] = {in.texcoord1[0], in.texcoord1[1], in.texcoord2[0]};
  float n[3];
  for (int r = 0; r < 3; ++r) {
    // Only the 3x3 part applies: a direction must not pick up the translation.
    n[r] = k.model[4 * r] * n0[0] + k.model[4 * r + 1] * n0[1] + k.model[4 * r + 2] * n0[2];
  }
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A zero normal gives inv = 0 instead of a division by zero, hence d = 0 and a fade of 0.3.
  const float inv = length > 0.0f ? 1.0f / length : 0.0f;
  const float d = std::fabs((world[0] * n[0] + world[1] * n[1] + world[2] * n[2]) * inv);
  // The result is 0.3 on the plane, 0.2 at distance 0.2 and 0 from distance 0.6 on, where 2.5 *
  // 0.4 reaches the cap of 1.
  return 0.2f - 0.2f * std::fmin(2.5f * (d - 0.2f), 1.0f);
}

void ReadFloats(const DrawCall& call, std::int64_t index, std::uint32_t element, std::size_t count, float* out) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = 0.0f;
  }
  const std::uint32_t offset = call.layout.offsets[element];
  const VertexBuffer& vb = call.vertices;
  if (offset == InputLayout::Absent || vb.data == nullptr || index < 0) {
    return;
  }
  const std::uint64_t start = static_cast<std::uint64_t>(vb.offset) + static_cast<std::uint64_t>(index) * vb.stride + offset;
  const std::uint64_t bytes = count * sizeof(float);
  // Testing start first keeps the subtraction from wrapping. With size 100 and 12 bytes wanted,
  // start 88 is read but start 92 gives zeros: an attribute is not read in part.
  if (start > vb.size || vb.size - start < bytes) {
    return;  // out of the buffer: zero, as Direct3D reads it
  }
  std::memcpy(out, vb.data + start, bytes);
}

}  // namespace

EntityConstants EntityConstants::Read(const std::uint8_t* data, std::size_t size) {
  EntityConstants k;
  std::memset(&k, 0, sizeof k);
  if (data != nullptr) {
    // A 64-byte buffer fills mvp and leaves model and color zero; a longer one is cut at the
    // struct's 144 bytes.
    std::memcpy(&k, data, size < sizeof k ? size : sizeof k);
  }
  return k;
}

VertexInput FetchVertex(const DrawCall& call, std::int64_t index) {
  VertexInput v;
  ReadFloats(call, index, 0, 3, v.position);
  ReadFloats(call, index, 1, 2, v.texcoord0);
  ReadFloats(call, index, 2, 2, v.texcoord1);
  ReadFloats(call, index, 3, 2, v.texcoord2);
  ReadFloats(call, index, 4, 1, &v.texcoord3);
  return v;
}

void RunVertexProgram(Program program, const EntityConstants& k, const VertexInput& in, ShadedVertex& out) {
  // Registers a program does not set stay zero, so a pixel program paired with a different vertex
  // program reads zeros, not leftovers.
  std::memset(&out, 0, sizeof out);
  Transform(k.mvp, in.position, out.position);
  float (&t)[4][4] = out.varyings;
  switch (program) {
    case Program::ChromaticAberration:
      Set(t[0], in.texcoord0[0], in.texcoord0[1], 0, 0);
      Set(t[1], in.texcoord1[0], in.texcoord1[1], 0, 0);
      Set(t[2], in.texcoord2[0], in.texcoord2[1], 0, 0);
      Set(t[3], in.texcoord3, 0, 0, 0);
      break;
    case Program::Skybox:
      // Depth at the far end whatever the position.
      out.position[2] = out.position[3];
      Set(t[0], in.position[0], in.position[1], in.position[2], 0);
      break;
    case Program::PureTexture:
      Set(t[0], in.texcoord0[0], in.texcoord0[1], 0, 0);
      Set(t[1], k.color[0], k.color[1], k.color[2], k.color[3]);
      break;
    case Program::PureColor:
      Set(t[1], k.color[0], k.color[1], k.color[2], k.color[3]);
      break;
    case Program::Text:
      Set(t[0], in.texcoord0[0], in.texcoord0[1], 0, 0);
      // Three per-vertex floats, split over two attributes, are joined here with the alpha of the
      // constant colour.
      Set(t[1], in.texcoord1[0], in.texcoord1[1], in.texcoord2[0], k.color[3]);
      break;
    case Program::Chaperone: {
      float world[4];
      Transform(k.model, in.position, world);
      Set(t[0], in.texcoord0[0], in.texcoord0[1], 0, 0);
      Set(t[1], world[0], world[1], world[2], 0);
      Set(t[2], ChaperoneFade(k, in, world), 0, 0, 0);
      break;
    }
  }
}

std::uint32_t PixelProgramInputs(Program program) {
  constexpr std::uint32_t T0xy = 0x3;
  constexpr std::uint32_t T0xyz = 0x7;
  constexpr std::uint32_t T1xy = 0x3 << 4;
  constexpr std::uint32_t T1xyz = 0x7 << 4;
  constexpr std::uint32_t T1 = 0xF << 4;
  constexpr std::uint32_t T2x = 0x1 << 8;
  constexpr std::uint32_t T2xy = 0x3 << 8;
  constexpr std::uint32_t T3x = 0x1 << 12;
  switch (program) {
    case Program::ChromaticAberration: return T0xy | T1xy | T2xy | T3x;
    case Program::Skybox: return T0xyz;
    case Program::PureTexture: return T0xy | T1;
    case Program::PureColor: return T1;
    case Program::Text: return T0xy | T1;
    case Program::Chaperone: return T0xy | T1xyz | T2x;
  }
  return 0;
}

}  // namespace QuorD3D11::Raster
