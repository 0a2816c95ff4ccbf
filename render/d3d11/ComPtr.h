// An owner of one COM reference: Release on destruction, AddRef on copy.
#pragma once

#include <unknwn.h>

#include <utility>

namespace Quor {

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes an added reference: AddRef, since the caller keeps its own.
  explicit ComPtr(T* pointer) noexcept : pointer_(pointer) {
    if (pointer_) pointer_->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(const ComPtr& other) noexcept {
    ComPtr copy(other);
    swap(copy);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Adopts a reference the caller owns (no AddRef).
  static ComPtr adopt(T* pointer) noexcept {
    ComPtr result;
    result.pointer_ = pointer;
    return result;
  }

  void reset() noexcept {
    if (T* pointer = std::exchange(pointer_, nullptr)) pointer->Release();
  }
  void swap(ComPtr& other) noexcept { std::swap(pointer_, other.pointer_); }

  T* get() const noexcept { return pointer_; }
  T* operator->() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  T** put() noexcept {
    reset();
    return &pointer_;
  }
  // A new reference for a caller that takes ownership of it.
  T* detach() noexcept { return std::exchange(pointer_, nullptr); }

  // QueryInterface for U; the HRESULT is returned, the result is empty on failure.
  template <class U>
  HRESULT as(ComPtr<U>& out) const noexcept {
    if (!pointer_) return E_POINTER;
    return pointer_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.put()));
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace Quor
