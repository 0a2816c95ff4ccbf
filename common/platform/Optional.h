// An optional value whose disengaged access throws BadOptionalAccess.
#pragma once

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace Quor {

struct BadOptionalAccess : std::exception {
  const char* what() const noexcept override { return "Attempt to access value of a disengaged optional object"; }
};

template <class T>
class Optional {
 public:
  Optional() noexcept {}
  Optional(const T& value) { emplace(value); }
  Optional(T&& value) { emplace(std::move(value)); }
  Optional(const Optional& other) {
    if (other.engaged_) emplace(*other.ptr());
  }
  Optional(Optional&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (other.engaged_) emplace(std::move(*other.ptr()));
  }
  Optional& operator=(const Optional& other) {
    if (this != &other) {
      reset();
      if (other.engaged_) emplace(*other.ptr());
    }
    return *this;
  }
  Optional& operator=(Optional&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &other) {
      reset();
      if (other.engaged_) emplace(std::move(*other.ptr()));
    }
    return *this;
  }
  ~Optional() { reset(); }

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    engaged_ = true;
    return *ptr();
  }
  void reset() noexcept {
    if (engaged_) {
      ptr()->~T();
      engaged_ = false;
    }
  }

  bool has_value() const noexcept { return engaged_; }
  explicit operator bool() const noexcept { return engaged_; }

  T& value() & {
    if (!engaged_) throw BadOptionalAccess();
    return *ptr();
  }
  const T& value() const& {
    if (!engaged_) throw BadOptionalAccess();
    return *ptr();
  }
  T&& value() && {
    if (!engaged_) throw BadOptionalAccess();
    return std::move(*ptr());
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <class U>
  T value_or(U&& fallback) const {
    return engaged_ ? *ptr() : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  T* ptr() noexcept { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T* ptr() const noexcept { return std::launder(reinterpret_cast<const T*>(storage_)); }

  // The engaged flag comes first, then the storage.
  bool engaged_ = false;
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace Quor
