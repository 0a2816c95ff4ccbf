// Running quor-runtime: in a console, or under the Windows service manager.
#pragma once

#include <atomic>

#include "services/runtime/RuntimeOptions.h"

namespace QuorRuntime {

// Serves until `stop` turns true; `ready` (when given) runs once the port is
// bound. Returns the process exit status: 0, or 1 when it could not start.
int RunRuntime(const RuntimeOptions& options, const std::atomic<bool>& stop, void (*ready)() = nullptr);

// Runs RunRuntime as the service the manager started; where there is no
// such manager (Linux, or a console start) it runs RunRuntime with `stop`.
int RunAsService(const RuntimeOptions& options, std::atomic<bool>& stop);

}  // namespace QuorRuntime
