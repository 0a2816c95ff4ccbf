// An owned COM reference: AddRef on copy, Release on destruction. The device
// keeps its bindings and links in these, so that a reference it takes is
// always given back.
#pragma once

#include <unknwn.h>

#include <utility>

namespace QuorD3D11 {

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  // Takes a new reference to `p`.
  explicit ComRef(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComRef(const ComRef& other) : ComRef(other.p_) {}
  ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComRef() { reset(); }

  // Adopts a reference the caller already owns.
  static ComRef Adopt(T* p) {
    ComRef ref;
    ref.p_ = p;
    return ref;
  }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const T* p) const { return p_ == p; }

  // A new reference for an out-parameter (null stays null).
  T* share() const {
    if (p_) p_->AddRef();
    return p_;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace QuorD3D11
