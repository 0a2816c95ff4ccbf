// Whether the process is ending with the plug-in's threads already gone.
#pragma once

namespace Quor {

// True once Windows tears the module down because the process is ending
// (DLL_PROCESS_DETACH with a non-null reserved argument). By then the system
// has ended every other thread wherever it was, in a wait or holding a lock,
// so nothing may wait for one of them any more. Linux runs the static
// destructors while the threads still run: there it is always false.
bool ThreadsEndedByProcessExit() noexcept;

}  // namespace Quor
