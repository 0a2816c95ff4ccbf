// The per-thread last error and the one boundary helper of every export.
#pragma once

#include <windows.h>

#include <new>

namespace QuorWin32 {

// Thrown inside the layer to fail the current export with a Win32 code; the
// export's Guarded wrapper turns it into the last error and the failure value.
struct Win32Failure {
  DWORD code;
};

[[noreturn]] inline void Fail(DWORD code) { throw Win32Failure{code}; }

void SetError(DWORD code) noexcept;

// Runs an export's body; nothing thrown inside crosses the C boundary. A
// Win32Failure becomes its code, an exhausted allocator ERROR_NOT_ENOUGH_MEMORY
// and anything else ERROR_GEN_FAILURE, each with `failure` as the result.
template <class R, class F>
R Guarded(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (const Win32Failure& f) {
    SetError(f.code);
  } catch (const std::bad_alloc&) {
    SetError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetError(ERROR_GEN_FAILURE);
  }
  return failure;
}

// The Win32 code for a POSIX errno value from a file or object operation.
DWORD ErrorFromErrno(int err) noexcept;

}  // namespace QuorWin32
