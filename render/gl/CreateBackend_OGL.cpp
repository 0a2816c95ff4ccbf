/*
 * Creates the Win32 OpenGL backend through make_shared, which its use of shared_from_this relies
 * on, in host-context or own-context mode.
 */
#include "render/gl/CreateBackend_OGL.h"

#include "render/gl/Backend_OGL_Win32.h"

namespace Quor {

std::shared_ptr<IRenderingBackend> CreateBackendOGLForTexture(const QuorPublic::CompositorTexture& descriptor) {
  return std::make_shared<Backend_OGL_Win32>(descriptor);
}

std::shared_ptr<IRenderingBackend> CreateBackendOGLWithWindow() {
  return std::make_shared<Backend_OGL_Win32>(Backend_OGL_Win32::OwnContext{});
}

}  // namespace Quor
