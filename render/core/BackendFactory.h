// Choosing a backend. The plug-in's frames take the first form with the
// host's eye texture; the OpenGL backend takes the second for its interop
// device.
#pragma once

#include <cstdint>
#include <memory>

#include "render/core/AdapterId.h"
#include "render/core/TextureDescriptors.h"

namespace Quor {

class IRenderingBackend;

// graphicsAPI 0: a Direct3D backend on the device of the host texture;
// 1: an OpenGL backend on the context current on the calling thread; any
// other value: empty (the caller reports its own error). Throws what the
// backend's construction throws (a null texture, for example).
std::shared_ptr<IRenderingBackend> createBackendForTexture(const QuorPublic::CompositorTexture& descriptor);

inline constexpr uint32_t kBackendFlagD3D11 = 1u << 0;
inline constexpr uint32_t kBackendFlagOpenGL = 1u << 1;

// Bit 0: a Direct3D backend with a device of its own on that adapter (the
// default adapter when no adapter has the id); else bit 1: an OpenGL backend
// with its own hidden window and context; else empty.
std::shared_ptr<IRenderingBackend> createBackendForApi(AdapterId adapter, uint32_t flags);

}  // namespace Quor
