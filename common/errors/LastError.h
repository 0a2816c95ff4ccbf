// The Win32 last-error value, captured right after a failing call.
#pragma once

#include <windows.h>

#include <ostream>

namespace Quor {

struct LastError {
  DWORD code = 0;
  bool hasValue = false;

  // Reads GetLastError at once: call it before anything else can overwrite
  // the thread's last error (including logging).
  static LastError Capture() noexcept { return LastError{GetLastError(), true}; }
};

// Prints SystemErrorText(code), so messages end with the code and the
// system's text.
std::ostream& operator<<(std::ostream& out, const LastError& error);

}  // namespace Quor
