// The vertex stage of the built-in programs: vertex fetch through the input
// layout and what each program's vertex half computes. Outputs are the
// position and four float4 registers TEXCOORD0..3, which the pixel halves read
// by register, so any vertex program links with any pixel program.
#pragma once

#include <cstdint>

#include "RasterTypes.h"

namespace QuorD3D11::Raster {

struct VertexInput {
  float position[3];
  float texcoord0[2];
  float texcoord1[2];
  float texcoord2[2];
  float texcoord3;
};

struct ShadedVertex {
  float position[4];      // clip space
  float varyings[4][4];   // TEXCOORD0..3
};

// The entity constants at vertex constant slot 0; bytes past the bound
// buffer read as zero. Matrices are stored row by row.
struct EntityConstants {
  float mvp[16];
  float model[16];
  float color[4];

  static EntityConstants Read(const std::uint8_t* data, std::size_t size);
};

// Reads vertex `index` (already offset by the base vertex) of the bound buffer.
VertexInput FetchVertex(const DrawCall& call, std::int64_t index);

void RunVertexProgram(QuorShaderPrograms::Program program, const EntityConstants& constants, const VertexInput& in,
                      ShadedVertex& out);

// The varying components (bit 4 * register + component) a pixel program reads.
std::uint32_t PixelProgramInputs(QuorShaderPrograms::Program program);

}  // namespace QuorD3D11::Raster
