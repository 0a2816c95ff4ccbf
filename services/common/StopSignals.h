// SIGINT and SIGTERM ask a stand-in program to end cleanly: they set one
// process-wide flag that its loops read between waits of at most a few
// hundred milliseconds.
#pragma once

#include <atomic>

namespace QuorServices {

// Installs the handlers (once is enough; again does no harm) and returns the
// flag they set. Others may set it too, as the Windows service manager's
// stop does.
std::atomic<bool>& InstallStopSignals();

}  // namespace QuorServices
