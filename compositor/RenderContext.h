// The compositor client's rendering state, made at the first submission and
// used by the render thread only: the backend of the host's textures, the
// quad entity and camera of the copy, one quad per distinct texture
// rectangle, the fence of a deferred flip and each layer's shared textures.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <tuple>

#include "compositor/ClientLayerInfo.h"
#include "compositor/CompositorTypes.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IFence.h"
#include "render/core/IMesh.h"
#include "render/core/IRenderTexture.h"
#include "render/core/IRenderingBackend.h"

namespace Quor {

struct TextureBoundsLess {
  bool operator()(const TextureBounds& a, const TextureBounds& b) const noexcept {
    return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
  }
};

struct RenderContext {
  // [buffer 0, 1][left, right]
  using LayerTextures = std::array<std::array<std::shared_ptr<IRenderTexture>, 2>, 2>;

  std::shared_ptr<IRenderingBackend> backend;
  std::shared_ptr<IEntity> entity;
  std::shared_ptr<ICamera> camera;
  std::map<TextureBounds, std::shared_ptr<IMesh>, TextureBoundsLess> quads;
  std::unique_ptr<IFence> pendingFence;
  std::map<std::weak_ptr<ClientLayerInfo>, LayerTextures, std::owner_less<std::weak_ptr<ClientLayerInfo>>> sharedTextures;

  explicit RenderContext(std::shared_ptr<IRenderingBackend> renderBackend) : backend(std::move(renderBackend)) {}
};

}  // namespace Quor
