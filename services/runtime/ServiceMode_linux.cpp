// The service manager of the Win32 layer starts a service as a plain process
// and stops it with SIGTERM: a console run is all it needs.
#include "services/runtime/RuntimeMain.h"

namespace QuorRuntime {

int RunAsService(const RuntimeOptions& options, std::atomic<bool>& stop) { return RunRuntime(options, stop); }

}  // namespace QuorRuntime
