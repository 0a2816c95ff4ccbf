// The common base of backend render textures: the platform lock goes to the
// interop object when the texture crosses graphics interfaces.
#pragma once

#include <memory>

#include "render/core/IRenderTexture.h"
#include "render/core/RenderTextureInterop.h"

namespace Quor {

class RenderTextureBase : public IRenderTexture {
 public:
  using IRenderTexture::IRenderTexture;

  void platformLock() override {
    if (interop_) interop_->lock();
  }
  void platformUnlock() override {
    if (interop_) interop_->unlock();
  }

 protected:
  void setInterop(std::unique_ptr<RenderTextureInterop> interop) { interop_ = std::move(interop); }

 private:
  std::unique_ptr<RenderTextureInterop> interop_;
};

}  // namespace Quor
