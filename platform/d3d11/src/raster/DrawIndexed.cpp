#include <atomic>

#include "DrawPlan.h"
#include "RasterTypes.h"
#include "TileRenderer.h"
#include "WorkerPool.h"

namespace QuorD3D11::Raster {
namespace {

// Rows of the target a tile spans, and its widest width (wider targets get
// several tiles a row). Full-width bands keep the copy path's rows long.
constexpr std::int32_t TileRows = 16;
constexpr std::int32_t TileColumns = 2048;
// Below this much work a draw stays on the calling thread.
constexpr std::uint64_t ParallelArea = 64 * 1024;

void Draw(const DrawCall& call) {
  const DrawPlan plan(call);
  if (plan.Empty()) {
    return;
  }
  const Rect bounds = plan.Bounds();
  if (plan.Area() < ParallelArea) {
    DrawStats stats;
    RenderTile(plan, bounds, stats);
    if (call.stats != nullptr) {
      *call.stats = stats;
    }
    return;
  }
  const std::int32_t columns = (bounds.right - bounds.left + TileColumns - 1) / TileColumns;
  const std::int32_t rows = (bounds.bottom - bounds.top + TileRows - 1) / TileRows;
  const auto tiles = static_cast<std::uint32_t>(columns * rows);
  std::atomic<std::uint64_t> copied{0};
  std::atomic<std::uint64_t> shaded{0};
  std::atomic<std::uint64_t> direct{0};
  std::atomic<std::uint64_t> filtered{0};
  WorkerPool::Instance().Run(tiles, [&](std::uint32_t i) {
    const std::int32_t column = static_cast<std::int32_t>(i) % columns;
    const std::int32_t row = static_cast<std::int32_t>(i) / columns;
    Rect tile;
    tile.left = bounds.left + column * TileColumns;
    tile.top = bounds.top + row * TileRows;
    tile.right = tile.left + TileColumns < bounds.right ? tile.left + TileColumns : bounds.right;
    tile.bottom = tile.top + TileRows < bounds.bottom ? tile.top + TileRows : bounds.bottom;
    DrawStats stats;
    RenderTile(plan, tile, stats);
    copied.fetch_add(stats.copiedPixels, std::memory_order_relaxed);
    shaded.fetch_add(stats.shadedPixels, std::memory_order_relaxed);
    direct.fetch_add(stats.directPixels, std::memory_order_relaxed);
    filtered.fetch_add(stats.filteredPixels, std::memory_order_relaxed);
  });
  if (call.stats != nullptr) {
    call.stats->copiedPixels = copied.load();
    call.stats->shadedPixels = shaded.load();
    call.stats->directPixels = direct.load();
    call.stats->filteredPixels = filtered.load();
  }
}

}  // namespace

void DrawIndexed(const DrawCall& call) {
  // Nothing here throws but allocation; a draw that cannot get its memory is
  // dropped, as a device would drop it, instead of unwinding into a COM call.
  try {
    Draw(call);
  } catch (...) {
  }
}

}  // namespace QuorD3D11::Raster
