// QuorUnityFuncs.dll loaded as the engine loads a native plug-in on Windows:
// LoadLibraryW by path, every export found with GetProcAddress.
#pragma once

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "tools/host/PluginLibrary.h"

namespace QuorTest {

class PluginModule {
 public:
  // Throws std::runtime_error naming the library or the missing export.
  explicit PluginModule(const std::filesystem::path& path);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  const QuorHost::PluginExports* operator->() const { return &exports_; }
  HMODULE handle() const { return module_; }

  // The names in the loaded image's export directory.
  std::set<std::string> exportedNames() const;

  // <build>/bin/QuorUnityFuncs.dll.
  static std::filesystem::path DefaultPath();

 private:
  HMODULE module_ = nullptr;
  QuorHost::PluginExports exports_{};
};

}  // namespace QuorTest
