#include "tests/windows/PluginModule.h"

#include <stdexcept>

#include "tests/support/TestEnvironment.h"

namespace QuorTest {

namespace {
template <typename T>
void Resolve(HMODULE module, const char* name, T& slot) {
  FARPROC address = GetProcAddress(module, name);
  if (!address) throw std::runtime_error(std::string("the plug-in does not export ") + name);
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(address));
}
}  // namespace

PluginModule::PluginModule(const std::filesystem::path& path) {
  module_ = LoadLibraryW(path.wstring().c_str());
  if (!module_) {
    throw std::runtime_error("LoadLibraryW(" + path.string() + ") failed with error " + std::to_string(GetLastError()));
  }
  try {
#define QUOR_RESOLVE(name) Resolve(module_, #name, exports_.name);
    QUOR_PLUGIN_EXPORTS(QUOR_RESOLVE)
#undef QUOR_RESOLVE
  } catch (...) {
    FreeLibrary(module_);
    throw;
  }
}

PluginModule::~PluginModule() { FreeLibrary(module_); }

std::set<std::string> PluginModule::exportedNames() const {
  // The PE image as the loader mapped it: DOS header, NT headers, export
  // directory, and its table of name RVAs.
  const auto* base = reinterpret_cast<const unsigned char*>(module_);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::set<std::string> names;
  if (entry.VirtualAddress == 0) return names;
  const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
  }
  return names;
}

std::filesystem::path PluginModule::DefaultPath() { return BuildDir() / "bin" / "QuorUnityFuncs.dll"; }

}  // namespace QuorTest
