// The vertex of every mesh: 10 floats, 40 bytes.
#pragma once

#include <cstdint>

namespace Quor {

struct Vertex {
  float position[3] = {0, 0, 0};
  float texRed[2] = {0, 0};    // texture coordinates of the red channel
  float texGreen[2] = {0, 0};  // green
  float texBlue[2] = {0, 0};   // blue
  float weight = 1.0f;         // 1.0 for the quads built by this system
};
static_assert(sizeof(Vertex) == 40, "a vertex is 10 floats");

}  // namespace Quor
