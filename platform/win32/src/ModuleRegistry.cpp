#include "ModuleRegistry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "Win32Error.h"

namespace QuorWin32 {

namespace {

bool IsElf(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  bool elf = ::read(fd, magic, 4) == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
  ::close(fd);
  return elf;
}

}  // namespace

ModuleRegistry& ModuleRegistry::instance() {
  static ModuleRegistry* registry = new ModuleRegistry;
  return *registry;
}

HMODULE ModuleRegistry::load(const std::string& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // A file that exists but is no loadable ELF object is a bad format; an
    // ELF object whose dependencies are missing is "module not found", as a
    // DLL with a missing import is on Windows.
    bool exists = path.find('/') == std::string::npos ? false : ::access(path.c_str(), F_OK) == 0;
    Fail(exists && !IsElf(path) ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
  }
  std::lock_guard lock(mutex_);
  ++modules_[handle].loads;
  return static_cast<HMODULE>(handle);
}

HMODULE ModuleRegistry::find(const char* path) {
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) Fail(ERROR_MOD_NOT_FOUND);
  if (path) ::dlclose(handle);  // RTLD_NOLOAD still took a reference; GetModuleHandle takes none
  std::lock_guard lock(mutex_);
  modules_[handle].resident = true;
  return static_cast<HMODULE>(handle);
}

bool ModuleRegistry::known(HMODULE module) {
  std::lock_guard lock(mutex_);
  return modules_.count(module) != 0;
}

bool ModuleRegistry::release(HMODULE module) {
  {
    std::lock_guard lock(mutex_);
    auto it = modules_.find(module);
    if (it == modules_.end() || it->second.loads == 0) return false;
    if (--it->second.loads == 0 && !it->second.resident) modules_.erase(it);
  }
  ::dlclose(module);
  return true;
}

}  // namespace QuorWin32
