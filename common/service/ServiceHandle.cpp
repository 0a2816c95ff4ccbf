#include "common/service/ServiceHandle.h"

#include <utility>

#include "common/errors/LastError.h"
#include "common/logging/LogStream.h"

namespace Quor {

ServiceHandle::ServiceHandle(ServiceHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

ServiceHandle& ServiceHandle::operator=(ServiceHandle&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void ServiceHandle::close() noexcept {
  SC_HANDLE handle = std::exchange(handle_, nullptr);
  if (!handle || CloseServiceHandle(handle)) return;
  const LastError error = LastError::Capture();
  LogStream(LogLevel::Error, "Error closing service handle: ") << error;
}

}  // namespace Quor
