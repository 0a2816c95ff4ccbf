// The part of a render texture that crosses graphics interfaces (an OpenGL
// texture drawn over a Direct3D one); the render texture locks it around
// GPU use.
#pragma once

namespace Quor {

class RenderTextureInterop {
 public:
  virtual ~RenderTextureInterop() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

}  // namespace Quor
