// Which graphics interface a backend drives. The compositor client reads the
// tag to decide whether texture coordinates are flipped vertically.
#pragma once

#include <cstdint>

namespace Quor {

struct BackendApi {
  int32_t variant = 2;  // always 2 in this system
  int32_t api = 0;      // a QuorPublic::GraphicsAPI value: 0 Direct3D 11, 1 OpenGL
};

inline constexpr int32_t kBackendApiD3D11 = 0;
inline constexpr int32_t kBackendApiOpenGL = 1;

}  // namespace Quor
