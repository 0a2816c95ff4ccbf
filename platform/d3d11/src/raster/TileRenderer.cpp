#include "TileRenderer.h"

#include <cstring>
#include <memory>

#include "SpanShader.h"

namespace QuorD3D11::Raster {
namespace {

// The copy path: when the pixel centres of a span land exactly on texel
// centres one texel apart (within the 1/256-texel precision of sampling),
// inside the texture, and colour, blending and formats change nothing, the
// general path would store the texels unchanged; copy them instead.
bool CopySpan(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y, std::uint32_t count) {
  const TextureSampler& sampler = plan.Sampler();
  const TexelSpan span = TexelStepping(t, sampler, x0, y);
  const std::int64_t s0 = TexelAt(span.s, span.ds, 0);
  const std::int64_t s1 = TexelAt(span.s, span.ds, count - 1);
  const std::int64_t t0 = TexelAt(span.t, span.dt, 0);
  const std::int64_t t1 = TexelAt(span.t, span.dt, count - 1);
  // Both coordinates are linear along the span, so exact ends mean every pixel
  // in between is exact too.
  if ((s0 & 255) != 0 || (t0 & 255) != 0 || t1 != t0 || s1 - s0 != 256 * static_cast<std::int64_t>(count - 1)) {
    return false;
  }
  const std::int64_t column = s0 >> 8;
  const std::int64_t row = t0 >> 8;
  if (column < 0 || row < 0 || column + count > sampler.Width() || row >= sampler.Height()) {
    return false;
  }
  const Surface& source = *sampler.Source();
  const Surface& target = plan.Target();
  const std::size_t bpp = plan.Merger().BytesPerPixel();
  // memmove: a texture bound as its own target overlaps (undefined in
  // Direct3D, but never a fault here).
  std::memmove(target.data + static_cast<std::size_t>(y) * target.rowPitch + static_cast<std::size_t>(x0) * bpp,
               source.data + static_cast<std::size_t>(row) * source.rowPitch + static_cast<std::size_t>(column) * bpp,
               count * bpp);
  return true;
}

}  // namespace

void RenderTile(const DrawPlan& plan, const Rect& tile, DrawStats& stats) {
  const auto scratch = std::make_unique_for_overwrite<SpanScratch>();  // no zeroing
  for (const SetupTriangle& t : plan.Triangles()) {
    const std::int32_t y0 = t.minY > tile.top ? t.minY : tile.top;
    const std::int32_t y1 = t.maxY + 1 < tile.bottom ? t.maxY + 1 : tile.bottom;
    const std::int32_t left = t.minX > tile.left ? t.minX : tile.left;
    const std::int32_t right = t.maxX + 1 < tile.right ? t.maxX + 1 : tile.right;
    if (y0 >= y1 || left >= right) {
      continue;
    }
    for (std::int32_t y = y0; y < y1; ++y) {
      std::int64_t begin = left;
      std::int64_t end = right;
      for (const Edge& e : t.edges) {
        e.Limit(y, begin, end);
      }
      for (std::int64_t x = begin; x < end; x += MaxSpan) {
        const auto x0 = static_cast<std::int32_t>(x);
        const auto count = static_cast<std::uint32_t>(end - x < MaxSpan ? end - x : MaxSpan);
        if (t.copyable && CopySpan(plan, t, x0, y, count)) {
          stats.copiedPixels += count;
          continue;
        }
        stats.shadedPixels += count;
        ShadeSpan(t, plan.PixelProgram(), plan.Sampler(), x0, y, count, *scratch);
        plan.Merger().WriteSpan(x0, y, count, *scratch);
      }
    }
  }
}

}  // namespace QuorD3D11::Raster
