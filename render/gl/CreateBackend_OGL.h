// The OpenGL entries of the backend factories (render/core/BackendFactory.h).
#pragma once

#include <memory>

#include "render/core/TextureDescriptors.h"

namespace Quor {

class IRenderingBackend;

// On the context current on the calling thread (host-context mode).
std::shared_ptr<IRenderingBackend> CreateBackendOGLForTexture(const QuorPublic::CompositorTexture& descriptor);
// With a hidden window and a context of its own.
std::shared_ptr<IRenderingBackend> CreateBackendOGLWithWindow();

}  // namespace Quor
