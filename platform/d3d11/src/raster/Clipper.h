// Clipping of a shaded triangle in clip space. Rasterising happens in a
// fixed-point screen space, so only what that cannot represent is clipped:
// positions behind the eye (w near 0), depth outside 0..w when depth clipping
// is on, and x or y beyond a guard band far outside the viewport. Triangles
// inside the guard band (all of them in practice) are never cut, so their
// edges stay exactly where the vertices put them.
#pragma once

#include "VertexPrograms.h"

namespace QuorD3D11::Raster {

inline constexpr int MaxClippedVertices = 3 + 7;

// Writes the clipped polygon (a convex fan) to `out`; returns its vertex count
// (0 when nothing is left, 3 and `out` a copy when nothing was cut).
int ClipTriangle(const ShadedVertex in[3], bool depthClip, ShadedVertex out[MaxClippedVertices]);

}  // namespace QuorD3D11::Raster
