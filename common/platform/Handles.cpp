#include "common/platform/Handles.h"

#include "common/errors/LastError.h"
#include "common/logging/LogStream.h"

namespace Quor {

void CloseHandleChecked(HANDLE& handle) noexcept {
  HANDLE taken = handle;
  handle = nullptr;
  if (!taken) return;
  if (!CloseHandle(taken)) {
    LastError error = LastError::Capture();
    LogStream(LogLevel::Error, "Error closing handle: ") << error;
  }
}

}  // namespace Quor
