/*
 * Opens a shared library and resolves every listed export into a table of typed pointers, all or
 * nothing; the pointers are good only while the object lives, since its destructor drops the
 * handle.
 */
#include "tools/host/PluginLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace QuorHost {

namespace {
template <class Fn>
void Resolve(void* handle, const char* name, Fn*& out) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw std::runtime_error(std::string("plug-in export missing: ") + name);
  out = reinterpret_cast<Fn*>(symbol);
}
}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error("unable to load " + path + ": " + dlerror());
  try {
#define QUOR_RESOLVE(name) Resolve(handle_, #name, exports_.name);
    QUOR_PLUGIN_EXPORTS(QUOR_RESOLVE)
#undef QUOR_RESOLVE
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the handle must be closed
    // here.
    dlclose(handle_);
    throw;
  }
}

PluginLibrary::~PluginLibrary() {
  if (handle_) dlclose(handle_);
}

std::string PluginLibrary::DefaultPath() {
  std::error_code error;
  // A program at /opt/q/bin/host yields /opt/q/lib/libQuorUnityFuncs.so; on failure the bare name
  // leaves the search to dlopen.
  auto exe = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return "libQuorUnityFuncs.so";
  return (exe.parent_path().parent_path() / "lib" / "libQuorUnityFuncs.so").string();
}

}  // namespace QuorHost
