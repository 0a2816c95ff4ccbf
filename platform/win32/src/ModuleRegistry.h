// The modules this layer has handed out HMODULEs for.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

namespace QuorWin32 {

// An HMODULE is the dlopen handle. Only handles in the registry are passed
// on to dlsym/dlclose, so a stale or made-up HMODULE is refused instead of
// crashing. LoadLibraryW counts references; GetModuleHandleW's handles (the
// main program, already-loaded libraries) carry none, as on Windows.
class ModuleRegistry {
 public:
  static ModuleRegistry& instance();

  // Loads a POSIX path (ERROR_MOD_NOT_FOUND / ERROR_BAD_EXE_FORMAT on failure).
  HMODULE load(const std::string& path);
  // The handle of an already-loaded library (nullptr: the main program).
  HMODULE find(const char* path);
  bool known(HMODULE module);
  // False for a handle that LoadLibraryW did not return.
  bool release(HMODULE module);

 private:
  struct Entry {
    int loads = 0;          // outstanding LoadLibraryW references
    bool resident = false;  // handed out by GetModuleHandleW
  };
  std::mutex mutex_;
  std::map<void*, Entry> modules_;
};

}  // namespace QuorWin32
