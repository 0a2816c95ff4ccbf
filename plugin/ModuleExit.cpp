#include "plugin/ModuleExit.h"

#if defined(_WIN32)
#include <windows.h>

#include <atomic>

namespace {
std::atomic<bool> gThreadsEnded{false};
}  // namespace

// The C runtime calls this before it runs the module's static destructors,
// on attach and on detach alike.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) gThreadsEnded.store(true);
  return TRUE;
}

namespace Quor {
bool ThreadsEndedByProcessExit() noexcept { return gThreadsEnded.load(); }
}  // namespace Quor

#else

namespace Quor {
bool ThreadsEndedByProcessExit() noexcept { return false; }
}  // namespace Quor

#endif
