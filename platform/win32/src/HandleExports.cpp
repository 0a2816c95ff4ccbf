// CloseHandle, and closing everything at process exit.
#include <sys/mman.h>
#include <windows.h>

#include "HandleTable.h"
#include "ViewRegistry.h"
#include "Win32Error.h"

using namespace QuorWin32;

extern "C" {

WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    // Service handles have their own close; CloseHandle refuses them, as Windows does.
    auto object = HandleTable::instance().remove(hObject, {ObjectKind::File, ObjectKind::Mapping, ObjectKind::Event});
    object.reset();  // a named object's last instance unlinks its name here
    return TRUE;
  });
}

}  // extern "C"

namespace {

// Windows closes a process's handles when it exits, so named objects of a
// process that ends normally go away with it. This runs when the library is
// unloaded at exit, after the libraries that depend on it.
__attribute__((destructor)) void CloseEverythingAtExit() {
  try {
    auto views = ViewRegistry::instance().drain();
    for (auto& view : views) ::munmap(view.base, view.length);
    views.clear();
    HandleTable::instance().drain();
  } catch (...) {
    // Nothing can be reported at exit; the next creator recovers stale names.
  }
}

}  // namespace
