// The backend factories of render/core/BackendFactory.h. They live above
// both backends: the OpenGL backend makes its interop device through them.
#include "render/core/BackendFactory.h"

#include "render/d3d11/Backend_D3D_NoDisplay.h"
#include "render/gl/CreateBackend_OGL.h"

namespace Quor {

std::shared_ptr<IRenderingBackend> createBackendForTexture(const QuorPublic::CompositorTexture& descriptor) {
  switch (descriptor.graphicsAPI) {
    case 0: return std::make_shared<Backend_D3D_NoDisplay>(descriptor);
    case 1: return CreateBackendOGLForTexture(descriptor);
    default: return nullptr;
  }
}

std::shared_ptr<IRenderingBackend> createBackendForApi(AdapterId adapter, uint32_t flags) {
  if ((flags & kBackendFlagD3D11) != 0) return std::make_shared<Backend_D3D_NoDisplay>(adapter);
  if ((flags & kBackendFlagOpenGL) != 0) return CreateBackendOGLWithWindow();
  return nullptr;
}

}  // namespace Quor
