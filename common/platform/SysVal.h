// The result of one Win32 call together with the last error it left.
#pragma once

#include <type_traits>
#include <utility>

#include "common/errors/LastError.h"
#include "common/errors/ThrowStream.h"

namespace Quor {

template <class T>
class SysVal {
 public:
  // Calls fn(args...) and, when the result equals `failure` (the call's
  // documented failure value), captures GetLastError before anything else
  // can overwrite it.
  template <class F, class... Args>
  static SysVal Call(T failure, F&& fn, Args&&... args) {
    T result = std::forward<F>(fn)(std::forward<Args>(args)...);
    if (result == failure) return SysVal(result, LastError::Capture());
    return SysVal(result, LastError{});
  }

  bool hasError() const noexcept { return error_.hasValue; }
  explicit operator bool() const noexcept { return !error_.hasValue; }
  const LastError& error() const noexcept { return error_; }

  // Callers test hasError() first and raise their own message; taking the
  // value of a failed call is a bug in the caller.
  T value() const {
    if (error_.hasValue) ThrowStream("SysVal used unchecked").raise();
    return value_;
  }

 private:
  SysVal(T value, LastError error) : value_(value), error_(error) {}

  T value_;
  LastError error_;
};

// The result type comes from the function, so SysCall(nullptr, MapViewOfFile,
// ...) is a SysVal<LPVOID> and SysCall(INVALID_HANDLE_VALUE, CreateFileW, ...)
// a SysVal<HANDLE>.
template <class F, class... Args>
SysVal<std::invoke_result_t<F, Args...>> SysCall(std::type_identity_t<std::invoke_result_t<F, Args...>> failure,
                                                 F&& fn, Args&&... args) {
  return SysVal<std::invoke_result_t<F, Args...>>::Call(failure, std::forward<F>(fn), std::forward<Args>(args)...);
}

}  // namespace Quor
