// The backend factories of render/core/BackendFactory.h. They live beside
// the Direct3D backend, the one backend every build has; the OpenGL backend
// joins through render/gl/CreateBackend_OGL.h where the build has it.
#include "render/core/BackendFactory.h"

#include "common/logging/LogStream.h"
#include "render/d3d11/Backend_D3D_NoDisplay.h"

#if __has_include("render/gl/CreateBackend_OGL.h")
#include "render/gl/CreateBackend_OGL.h"
#define QUOR_HAVE_OPENGL_BACKEND 1
#else
#define QUOR_HAVE_OPENGL_BACKEND 0
#endif

namespace Quor {
#if !QUOR_HAVE_OPENGL_BACKEND
namespace {

std::shared_ptr<IRenderingBackend> NoOpenGLBackend() {
  LogStream(LogLevel::Error, "OpenGL backend not available in this build");
  return nullptr;
}

}  // namespace
#endif

std::shared_ptr<IRenderingBackend> createBackendForTexture(const QuorPublic::CompositorTexture& descriptor) {
  switch (descriptor.graphicsAPI) {
    case 0: return std::make_shared<Backend_D3D_NoDisplay>(descriptor);
    case 1:
#if QUOR_HAVE_OPENGL_BACKEND
      return CreateBackendOGLForTexture(descriptor);
#else
      return NoOpenGLBackend();
#endif
    default: return nullptr;
  }
}

std::shared_ptr<IRenderingBackend> createBackendForApi(AdapterId adapter, uint32_t flags) {
  if ((flags & kBackendFlagD3D11) != 0) return std::make_shared<Backend_D3D_NoDisplay>(adapter);
  if ((flags & kBackendFlagOpenGL) != 0) {
#if QUOR_HAVE_OPENGL_BACKEND
    return CreateBackendOGLWithWindow();
#else
    return NoOpenGLBackend();
#endif
  }
  return nullptr;
}

}  // namespace Quor
