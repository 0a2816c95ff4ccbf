// Spans of a PureTexture triangle drawn 1:1: every pixel centre lands on the
// centre of the next texel of one texel row. Filtering then changes nothing
// (point and linear read the texel itself), so the span's 8-bit texels go
// straight through the colour multiply and the output merger's integer
// arithmetic, as whole pixels, without the general path's per-channel planes.
// The results are the general path's bit for bit.
#pragma once

#include <cstdint>

#include "DrawPlan.h"
#include "SpanColors.h"

namespace QuorD3D11::Raster {

// The texel under the span's first pixel when the span is 1:1 inside the
// texture (within the 1/256-texel precision of sampling); false otherwise.
bool OneToOneTexels(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y,
                    std::uint32_t count, std::int64_t& column, std::int64_t& row);

// Draws the span when it is 1:1 and the draw's texture, target and blend
// state allow it (SetupTriangle::direct); false leaves it to the general path.
bool DirectSpan(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y, std::uint32_t count,
                SpanScratch& scratch);

}  // namespace QuorD3D11::Raster
