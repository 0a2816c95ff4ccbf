// Owner of a service control manager handle (of the manager or of one
// service), closed with CloseServiceHandle.
#pragma once

#include <windows.h>

namespace Quor {

class ServiceHandle {
 public:
  ServiceHandle() noexcept = default;
  explicit ServiceHandle(SC_HANDLE handle) noexcept : handle_(handle) {}
  ServiceHandle(ServiceHandle&& other) noexcept;
  ServiceHandle& operator=(ServiceHandle&& other) noexcept;
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  ~ServiceHandle() { close(); }

  // Idempotent. A failing close is logged at level Error, never thrown, so
  // that owners can close from their destructors.
  void close() noexcept;

  SC_HANDLE handle() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

 private:
  SC_HANDLE handle_ = nullptr;
};

}  // namespace Quor
