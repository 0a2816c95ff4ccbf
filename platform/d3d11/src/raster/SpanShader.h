// Shades one span of a triangle (pixels [x0, x0 + count) of a row) into the
// 8.8 colours of scratch.colors.
#pragma once

#include <cstdint>

#include "SpanColors.h"
#include "TextureSampler.h"
#include "TriangleSetup.h"

namespace QuorD3D11::Raster {

struct TexelSpan {
  std::int64_t s;  // fixed texel coordinates of the first pixel (TextureSampler::SampleFixed)
  std::int64_t t;
  std::int64_t ds;  // per pixel, in 1/2^24 steps of those
  std::int64_t dt;
};

// The TEXCOORD0 stepping of a TextureAffine triangle along a row.
TexelSpan TexelStepping(const SetupTriangle& triangle, const TextureSampler& sampler, std::int32_t x0,
                        std::int32_t y);

inline std::int64_t TexelAt(std::int64_t start, std::int64_t step, std::int64_t i) {
  return (start + step * i + (std::int64_t{1} << 23)) >> 24;
}

void ShadeSpan(const SetupTriangle& triangle, QuorShaderPrograms::Program program, const TextureSampler& sampler,
               std::int32_t x0, std::int32_t y, std::uint32_t count, SpanScratch& scratch);

// Pixels [first, first + count) of the span of a TextureAffine triangle that
// starts at x0, into scratch.colors from index 0. The texel coordinates step
// from x0, so the pixels are those of the whole span shaded at once.
void ShadeSpanPart(const SetupTriangle& triangle, const TextureSampler& sampler, std::int32_t x0, std::int32_t y,
                   std::uint32_t first, std::uint32_t count, SpanScratch& scratch);

}  // namespace QuorD3D11::Raster
