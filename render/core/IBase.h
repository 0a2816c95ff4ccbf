// What every rendering resource carries: a strong reference to the backend
// that made it, so the backend outlives all of its resources.
#pragma once

#include <memory>

namespace Quor {

class IRenderingBackend;

class IBase {
 public:
  explicit IBase(std::shared_ptr<IRenderingBackend> backend) : backend_(std::move(backend)) {}

  IRenderingBackend* backend() const noexcept { return backend_.get(); }
  const std::shared_ptr<IRenderingBackend>& backendPtr() const noexcept { return backend_; }

 protected:
  ~IBase() = default;

 private:
  std::shared_ptr<IRenderingBackend> backend_;
};

}  // namespace Quor
