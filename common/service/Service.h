// A service of the Windows service manager, opened on first need.
#pragma once

#include <ostream>
#include <string>

#include "common/service/ServiceHandle.h"

namespace Quor {

// Move-only. A default-constructed or moved-from Service is no service: it
// prints as "invalid_service" and its operations raise "invalid".
// Not thread-safe: one thread (the one connecting the headset client) uses it.
class Service {
 public:
  // Opens nothing yet. A read-only service may be queried but not started.
  static Service create(std::string name, bool readOnly);

  Service() noexcept = default;
  Service(Service&& other) noexcept;
  Service& operator=(Service&& other) noexcept;

  // Whether the service is installed; keeps the service handle it opens.
  // Raises for a failure of the service manager other than "does not exist".
  bool exists();

  // Starts the service unless it is running already. A service that is not
  // installed is a warning, not an error.
  void start();

  bool valid() const noexcept { return valid_; }
  bool readOnly() const noexcept { return readOnly_; }
  const std::string& name() const noexcept { return name_; }

 private:
  Service(std::string name, bool readOnly) noexcept;

  bool valid_ = false;
  bool readOnly_ = false;
  std::string name_;
  ServiceHandle handle_;
};

// The service's name, or "invalid_service" for no service.
std::ostream& operator<<(std::ostream& out, const Service& service);

}  // namespace Quor
