// A render target backed by a texture that can itself be drawn, and shared
// with another process when made so.
#pragma once

#include <memory>

#include "common/platform/Optional.h"
#include "render/core/IRenderTarget.h"
#include "render/core/SharedTextureInfo.h"

namespace Quor {

class ITexture;

class IRenderTexture : public IRenderTarget {
 public:
  using IRenderTarget::IRenderTarget;

  // Never null. The first call tells the texture that this render texture
  // owns it (a pass that draws the texture then locks this target).
  const std::shared_ptr<ITexture>& getColorTexture();
  // Empty for a texture that is not shared.
  const Optional<SharedTextureInfo>& sharedInfo() const noexcept { return sharedInfo_; }

 protected:
  void setColorTexture(std::shared_ptr<ITexture> texture) { colorTexture_ = std::move(texture); }
  void setSharedInfo(const SharedTextureInfo& info) { sharedInfo_ = info; }

 private:
  std::shared_ptr<ITexture> colorTexture_;
  Optional<SharedTextureInfo> sharedInfo_;
  bool ownerTold_ = false;
};

}  // namespace Quor
