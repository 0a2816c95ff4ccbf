/*
 * Builds a two-triangle quad from four corners and hands the vectors over to the backend, which
 * makes the mesh.
 */
#include "render/core/QuadMesh.h"

#include <vector>

#include "render/core/IRenderingBackend.h"

namespace Quor {
namespace {

Vertex Corner(float x, float y, float u, float v) {
  Vertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = 0.0f;
  vertex.texRed[0] = vertex.texGreen[0] = vertex.texBlue[0] = u;
  vertex.texRed[1] = vertex.texGreen[1] = vertex.texBlue[1] = v;
  vertex.weight = 1.0f;
  return vertex;
}

}  // namespace

std::shared_ptr<IMesh> CreateQuadMesh(IRenderingBackend& backend, float u0, float v0, float u1, float v1) {
  const float x0 = -1.0f, y0 = -1.0f, x1 = 1.0f, y1 = 1.0f;
  // The lower edge takes v1 and the upper edge v0: with (0, 0)..(1, 1), corner (-1, -1) gets (0,
  // 1) and corner (-1, 1) gets (0, 0).
  std::vector<Vertex> vertices{Corner(x0, y0, u0, v1), Corner(x0, y1, u0, v0), Corner(x1, y1, u1, v0),
                               Corner(x1, y0, u1, v1)};
  // Both triangles run clockwise with y up, the front side for the Direct3D rasterizer state; the
  // reverse order would be culled there.
  std::vector<uint32_t> indices{0, 1, 2, 2, 3, 0};
  return backend.createMesh(std::move(vertices), std::move(indices));
}

}  // namespace Quor
