/*
 * Gives out passes that draw into framebuffer 0 and present through a swap callback.
 */
#include "render/gl/GlBackbuffer.h"

#include "render/gl/Backend_OGL.h"
#include "render/gl/GlRenderPass.h"

namespace Quor {

GlBackbuffer::GlBackbuffer(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl)
    : IRenderTarget(std::move(backend), ogl.getWindowSize(), false), Base_OGL(ogl) {}

std::unique_ptr<IRenderPass> GlBackbuffer::createRenderPass() {
  Backend_OGL& backend = ogl();
  // shared_from_this() needs this object to be owned by a shared_ptr. The callback holds the
  // backend by reference, so it must not run after the backend is gone.
  return std::make_unique<GlRenderPass>(backendPtr(), shared_from_this(), backend, GlResource{0u, false},
                                        [&backend] { backend.PlatformSwapBuffers(); });
}

glm::ivec2 GlBackbuffer::preferredSize(glm::ivec2 current) {
  (void)current;
  return ogl().getWindowSize();
}

}  // namespace Quor
