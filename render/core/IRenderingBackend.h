// One graphics interface (Direct3D 11 or OpenGL) behind one object model.
// Resources are made by a backend, handed out as shared pointers and keep
// their backend alive. A backend is used from one thread at a time and must
// be owned by a shared pointer to make resources (shared_from_this).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "common/platform/Optional.h"
#include "render/core/AdapterId.h"
#include "render/core/BackendApi.h"
#include "render/core/IWindow.h"
#include "render/core/SharedTextureAccess.h"
#include "render/core/SharedTextureInfo.h"
#include "render/core/Vertex.h"

struct ID3D11Device;

namespace QuorPublic {
struct CompositorTexture;
}

namespace Quor {

class ICamera;
class IEntity;
class IFence;
class IMesh;
class IRenderTarget;
class IRenderTexture;
class ITexture;

class IRenderingBackend : public std::enable_shared_from_this<IRenderingBackend> {
 public:
  IRenderingBackend(BackendApi api, std::unique_ptr<IWindow> window);
  virtual ~IRenderingBackend();
  IRenderingBackend(const IRenderingBackend&) = delete;
  IRenderingBackend& operator=(const IRenderingBackend&) = delete;

  // The Direct3D device of a Direct3D backend; null otherwise.
  virtual ID3D11Device* getD3DDevice() = 0;
  // The device's adapter; fails "AdapterId not implemented" where there is none.
  virtual AdapterId getAdapterId() = 0;
  // Saves the host's pipeline state; "CacheState called with existing cache"
  // when a saved state is held already.
  virtual void CacheState() = 0;
  // Restores and drops it; "RestoreState called with no cache" without one.
  virtual void RestoreState() = 0;
  // A fence behind the work submitted so far; null (after a log line) on
  // failure, never throws.
  virtual std::unique_ptr<IFence> createFence() = 0;
  // An empty texture: no native texture until its first upload.
  virtual std::shared_ptr<ITexture> createTexture() = 0;
  // Wraps the host's native texture named by the descriptor.
  virtual std::shared_ptr<ITexture> createTextureFromPointer(const QuorPublic::CompositorTexture& descriptor) = 0;
  // RGBA8, shared with other processes unless access is None.
  virtual std::shared_ptr<IRenderTexture> createRenderTexture(int32_t width, int32_t height,
                                                              SharedTextureAccess access) = 0;
  // A render texture that another process shared.
  virtual std::shared_ptr<IRenderTexture> openSharedRenderTexture(const SharedTextureInfo* info,
                                                                  SharedTextureAccess access) = 0;
  virtual std::shared_ptr<IEntity> createEntity() = 0;
  virtual std::shared_ptr<IMesh> createMesh(std::vector<Vertex>&& vertices, std::vector<uint32_t>&& indices) = 0;
  // A perspective camera (near 0.01, far 100).
  virtual std::shared_ptr<ICamera> createCamera(float verticalFov, Optional<glm::ivec4> viewport);
  // A camera with a fixed projection.
  virtual std::shared_ptr<ICamera> createCamera(const glm::mat4& projection, Optional<glm::ivec4> viewport);
  // Capability queries; no backend of this module has either capability.
  virtual bool supportsStereoTargets() { return false; }
  virtual bool supportsTimerQueries() { return false; }
  // Null for a backend without a window.
  virtual IWindow* getWindow();
  // The window's back buffer; empty without one.
  virtual std::shared_ptr<IRenderTarget> getBackbuffer() = 0;

  BackendApi api() const noexcept { return api_; }

 private:
  BackendApi api_;
  std::unique_ptr<IWindow> window_;
};

}  // namespace Quor
