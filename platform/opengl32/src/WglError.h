// Failing a WGL export with a Win32 code, and the boundary every export
// runs its body inside.
#pragma once

#include <windows.h>

#include <new>

namespace QuorGl {

struct WglFailure {
  DWORD code;
};

[[noreturn]] inline void Fail(DWORD code) { throw WglFailure{code}; }

// Nothing thrown inside `body` crosses the C boundary: a WglFailure becomes
// the thread's last error, anything else ERROR_NOT_ENOUGH_MEMORY or
// ERROR_GEN_FAILURE, each with `failure` as the result.
template <class R, class F>
R Guarded(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (const WglFailure& f) {
    SetLastError(f.code);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return failure;
}

}  // namespace QuorGl
