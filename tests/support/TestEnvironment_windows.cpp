// Where the test environment is on Windows. The module finds its
// configuration file under the real common application data directory
// (C:\ProgramData), so the "drive" of a test process is the C: drive of the
// Wine prefix it runs in; the test runner gives parallel programs prefixes of
// their own.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/TestEnvironmentOs.h"

namespace QuorTest::detail {

std::filesystem::path TestDrive() { return "C:\\"; }

void ReleaseTestDrive(const std::filesystem::path&, bool) {}  // the Wine prefix's own drive

void EndTestProcess(int status) {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
}

std::filesystem::path ProgramDataDir(const std::filesystem::path&) {
  PWSTR path = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path) != S_OK) {
    CoTaskMemFree(path);
    throw std::runtime_error("SHGetKnownFolderPath(FOLDERID_ProgramData) failed");
  }
  std::filesystem::path result(path);
  CoTaskMemFree(path);
  return result;
}

// QUOR_BUILD_DIR, which CTest sets, is a path of the build machine, not of
// the Windows process.
std::optional<std::filesystem::path> BuildDirFromRunner() { return std::nullopt; }

}  // namespace QuorTest::detail
