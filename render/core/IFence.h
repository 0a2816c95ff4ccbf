// A point in the GPU's work; wait() blocks until the GPU has passed it.
#pragma once

#include <memory>

#include "render/core/IBase.h"

namespace Quor {

class IFence : public IBase {
 public:
  IFence(std::shared_ptr<IRenderingBackend> backend, bool deferrable)
      : IBase(std::move(backend)), deferrable_(deferrable) {}
  virtual ~IFence() = default;
  virtual void wait() = 0;

  // True when the wait is a wait on a kernel event and may be done later in
  // the frame (from another point of the render thread).
  bool deferrable() const noexcept { return deferrable_; }

 private:
  bool deferrable_;
};

}  // namespace Quor
