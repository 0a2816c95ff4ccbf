// Where the test environment is on Linux: a private directory per test
// process stands for its C: drive.
#include <cstdlib>
#include <string>

#include "tests/support/Portable.h"
#include "tests/support/TestEnvironmentOs.h"

namespace QuorTest::detail {

std::filesystem::path TestDrive() {
  if (const char* given = std::getenv("QUOR_DRIVE_C"); given && *given) return given;
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  SetEnv("QUOR_DRIVE_C", pattern);
  return pattern;
}

std::filesystem::path ProgramDataDir(const std::filesystem::path& drive) { return drive / "ProgramData"; }

std::optional<std::filesystem::path> BuildDirFromRunner() {
  if (const char* dir = std::getenv("QUOR_BUILD_DIR")) return std::filesystem::path(dir);
  return std::nullopt;
}

}  // namespace QuorTest::detail
