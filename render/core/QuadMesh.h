// The quad the copy path draws: positions (-1, -1)..(1, 1) at z 0, the
// texture rectangle (u0, v0)..(u1, v1) as coordinates of all three channels.
#pragma once

#include <memory>

namespace Quor {

class IMesh;
class IRenderingBackend;

// Corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) get the coordinates
// (u0, v1), (u0, v0), (u1, v0), (u1, v1); indices 0 1 2 2 3 0. For an
// OpenGL backend the caller exchanges v0 and v1 first.
std::shared_ptr<IMesh> CreateQuadMesh(IRenderingBackend& backend, float u0, float v0, float u1, float v1);

}  // namespace Quor
