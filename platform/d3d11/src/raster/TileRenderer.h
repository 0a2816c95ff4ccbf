// Draws the part of a plan that falls into one tile of the target. Tiles do
// not overlap, so tiles of one draw run on different threads without locks;
// within a tile the triangles are drawn in order, which keeps blending in
// draw order.
#pragma once

#include "DrawPlan.h"

namespace QuorD3D11::Raster {

void RenderTile(const DrawPlan& plan, const Rect& tile, DrawStats& stats);

}  // namespace QuorD3D11::Raster
