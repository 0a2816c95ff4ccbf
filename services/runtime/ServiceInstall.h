// Installing quor-runtime as a service of the service manager, so that the
// module's StartRuntimeService can start it by name.
#pragma once

#include <string>
#include <vector>

namespace QuorRuntime {

// Installs the service `name` running this program with `arguments` (and
// --service). Throws std::runtime_error with the system's error code.
void InstallService(const std::string& name, const std::vector<std::string>& arguments);
// Removes the service `name`. Throws as above.
void UninstallService(const std::string& name);

}  // namespace QuorRuntime
