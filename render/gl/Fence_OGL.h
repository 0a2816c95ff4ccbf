// A GL sync object behind the work submitted so far. Its wait needs the
// context, so it is never deferred.
#pragma once

#include "render/core/IFence.h"
#include "render/gl/Base_OGL.h"
#include "render/gl/GlDefs.h"

namespace Quor {

class Fence_OGL : public IFence, public Base_OGL {
 public:
  Fence_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl);
  ~Fence_OGL() override;

  // Up to 0.5 s: "Invalid fence result 1" on a time-out, "... 3" when the
  // wait failed.
  void wait() override;

  // The result of glClientWaitSync as the wait judges it.
  static void CheckWaitResult(gl::GLenum result);

 private:
  gl::GLsync sync_ = nullptr;
};

}  // namespace Quor
