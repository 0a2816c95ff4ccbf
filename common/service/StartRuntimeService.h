// Starting the runtime service on demand, when a headset client connects.
#pragma once

#include <string>

namespace Quor {

// Starts the service `name` unless it runs already. Failures are logged at
// level Error, never thrown: the client then connects, or fails to, on its own.
void StartRuntimeService(const std::string& name) noexcept;

}  // namespace Quor
