// Spans of a PureTexture triangle that filter 8-bit RGBA/BGRA texels
// bilinearly along one texel row (a quad drawn scaled but not rotated, the
// module's general case): filtered, tinted, blended and stored in one pass
// straight into the target row, with the general path's arithmetic, so the
// pixels are the general path's bit for bit.
//
// The filter runs in two halves. Every pixel of such a span reads the same two
// texel rows with the same vertical weight, so the vertical half is done once
// per texel column for the whole span; each pixel then only weighs two
// neighbouring columns. Both halves are the integer sums of TextureSampler
// with one rounding at the end, in another order: the same integers.
#pragma once

#include <cstdint>

#include "DrawPlan.h"
#include "SpanColors.h"

namespace QuorD3D11::Raster {

// Pixels [begin, end) of a span.
struct PixelRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// Draws the pixels of the span whose texels lie inside the texture (no
// addressing: at a clamped or wrapped edge only the pixels there are left),
// when the triangle, texture, target and blend state allow it
// (SetupTriangle::direct, linear, 8-bit texels, one texel row) on a machine
// with AVX2. Returns the pixels drawn; the rest are the general path's.
PixelRange FilteredSpan(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y,
                        std::uint32_t count, SpanScratch& scratch);

}  // namespace QuorD3D11::Raster
