// A pointer-like value that is never null: raw pointers, owning pointers and
// the data pointer of a byte span. The check happens once, at construction.
#pragma once

#include <concepts>
#include <typeinfo>
#include <utility>

#include "common/errors/ThrowStream.h"

namespace Quor {

template <class T>
class NotNull {
 public:
  // Throws std::runtime_error("null ptr of type " + typeid(T).name()) for a
  // null value, and for a span with a non-zero size and a null data pointer.
  NotNull(T value) : value_(std::move(value)) {
    if (IsNull(value_)) {
      const char* name = typeid(T).name();
      (ThrowStream("null ptr of type ") << (name ? name : "null")).raise();
    }
  }

  const T& get() const noexcept { return value_; }
  operator const T&() const noexcept { return value_; }
  decltype(auto) operator*() const { return *value_; }
  decltype(auto) operator->() const {
    if constexpr (std::is_pointer_v<T>) {
      return value_;
    } else {
      return value_.operator->();
    }
  }

 private:
  static bool IsNull(const T& value) {
    if constexpr (requires { value.data(); value.size(); }) {
      return value.size() != 0 && value.data() == nullptr;
    } else {
      return value == nullptr;
    }
  }

  T value_;
};

}  // namespace Quor
