// The pixel halves of the built-in programs, one pixel at a time in float.
// The rasteriser's integer span loops (SpanShader) cover the common cases of
// PureTexture and PureColor; this is the reference every other case runs.
#pragma once

#include "TextureSampler.h"

namespace QuorD3D11::Raster {

struct PixelInput {
  float t[4][4];  // interpolated TEXCOORD0..3
};

// The program's output colour, each channel in 8.8 steps clamped to 0..1 as a
// UNORM target stores it.
void RunPixelProgram(QuorShaderPrograms::Program program, const PixelInput& in, const TextureSampler& sampler,
                     bool linear, std::uint32_t out[4]);

}  // namespace QuorD3D11::Raster
