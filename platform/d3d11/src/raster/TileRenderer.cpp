#include "TileRenderer.h"

#include <cstring>
#include <memory>

#include "DirectSpan.h"
#include "FilteredSpan.h"
#include "SpanShader.h"

namespace QuorD3D11::Raster {
namespace {

// The copy path: when the span is 1:1 (OneToOneTexels) and colour, blending
// and formats change nothing, the general path would store the texels
// unchanged; copy them instead.
bool CopySpan(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y, std::uint32_t count) {
  std::int64_t column;
  std::int64_t row;
  if (!OneToOneTexels(plan, t, x0, y, count, column, row)) {
    return false;
  }
  const TextureSampler& sampler = plan.Sampler();
  const Surface& source = *sampler.Source();
  const Surface& target = plan.Target();
  const std::size_t bpp = plan.Merger().BytesPerPixel();
  std::uint8_t* to = target.data + static_cast<std::size_t>(y) * target.rowPitch + static_cast<std::size_t>(x0) * bpp;
  const std::uint8_t* from =
      source.data + static_cast<std::size_t>(row) * source.rowPitch + static_cast<std::size_t>(column) * bpp;
  const std::size_t bytes = count * bpp;
  const auto at = reinterpret_cast<std::uintptr_t>(to);
  const auto in = reinterpret_cast<std::uintptr_t>(from);
  if (at < in + bytes && in < at + bytes) {
    // memmove: a texture bound as its own target overlaps (undefined in
    // Direct3D, but never a fault here).
    std::memmove(to, from, bytes);
    return true;
  }
  // In pieces, each with the next row's lines of its columns (RowsAhead).
  RowsAhead ahead;
  ahead.texels = row + 1 < source.height ? source.rowPitch : 0;
  ahead.pixels = static_cast<std::uint32_t>(y) + 1 < target.height ? target.rowPitch : 0;
  constexpr std::size_t Piece = 1024;
  for (std::size_t done = 0; done < bytes; done += Piece) {
    const std::size_t n = bytes - done < Piece ? bytes - done : Piece;
    for (std::size_t line = 0; line < n; line += 64) {
      PrefetchAhead(from + done, to + done, line, ahead);
    }
    std::memcpy(to + done, from + done, n);
  }
  return true;
}

// The pixels of a span on either side of those FilteredSpan drew (at a
// clamped or wrapped texture edge), the general way.
void ShadeParts(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y, std::uint32_t count,
                const PixelRange& done, SpanScratch& scratch) {
  const PixelRange parts[2] = {{0, done.begin}, {done.end, count}};
  for (const PixelRange& part : parts) {
    if (part.begin == part.end) {
      continue;
    }
    ShadeSpanPart(t, plan.Sampler(), x0, y, part.begin, part.end - part.begin, scratch);
    plan.Merger().WriteSpan(x0 + static_cast<std::int32_t>(part.begin), y, part.end - part.begin, scratch);
  }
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
        if (t.direct && DirectSpan(plan, t, x0, y, count, *scratch)) {
          stats.directPixels += count;
          continue;
        }
        stats.shadedPixels += count;
        if (t.direct) {
          const PixelRange done = FilteredSpan(plan, t, x0, y, count, *scratch);
          if (done.begin != done.end) {
            stats.filteredPixels += done.end - done.begin;
            ShadeParts(plan, t, x0, y, count, done, *scratch);
            continue;
          }
        }
        ShadeSpan(t, plan.PixelProgram(), plan.Sampler(), x0, y, count, *scratch);
        plan.Merger().WriteSpan(x0, y, count, *scratch);
      }
    }
  }
}

}  // namespace QuorD3D11::Raster
