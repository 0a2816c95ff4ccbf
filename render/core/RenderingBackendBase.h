// The common base of the backends: the parts of the backend contract that
// do not depend on the graphics interface. The state checks, the fence's
// failure path and the null check of a shared texture's description are
// made here once; each backend supplies the work behind them.
#pragma once

#include <memory>

#include "render/core/IRenderingBackend.h"

namespace Quor {

class RenderingBackendBase : public IRenderingBackend {
 public:
  using IRenderingBackend::IRenderingBackend;

  void CacheState() final;
  void RestoreState() final;
  std::unique_ptr<IFence> createFence() final;
  // "null ptr of type SharedTextureInfo" for a null description.
  std::shared_ptr<IRenderTexture> openSharedRenderTexture(const SharedTextureInfo* info,
                                                          SharedTextureAccess access) final;

 protected:
  virtual bool hasSavedState() const noexcept = 0;
  // Saves the host's state; nothing is held when it throws.
  virtual void saveState() = 0;
  // Puts the saved state back; it is dropped even when that throws.
  virtual void restoreSavedState() = 0;
  // May throw; createFence logs that and returns null.
  virtual std::unique_ptr<IFence> makeFence() = 0;
  virtual std::shared_ptr<IRenderTexture> openShared(const SharedTextureInfo& info, SharedTextureAccess access) = 0;
};

}  // namespace Quor
