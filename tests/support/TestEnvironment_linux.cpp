// Where the test environment is on Linux: a private directory per test
// process stands for its C: drive.
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <string>

#include "tests/support/Portable.h"
#include "tests/support/StartedServices.h"
#include "tests/support/TestEnvironmentOs.h"

namespace QuorTest::detail {

namespace {
bool gMadeDrive = false;
// The services on the drive this process made, recorded for as long as the
// drive is this process's: a test that starts one on it and is killed
// leaves it to the next test program's start to stop.
StartedServices* gDriveServices = nullptr;
}  // namespace

std::filesystem::path TestDrive() {
  if (const char* given = std::getenv("QUOR_DRIVE_C"); given && *given) return given;
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  SetEnv("QUOR_DRIVE_C", pattern);
  gMadeDrive = true;
  gDriveServices =
      new StartedServices(StartedServices::ServicesIn(std::filesystem::path(pattern) / "Windows" / "services"));
  return pattern;
}

void ReleaseTestDrive(const std::filesystem::path& drive, bool passed) {
  if (!gMadeDrive) return;
  delete gDriveServices;
  gDriveServices = nullptr;
  if (!passed) {
    std::fprintf(stderr, "test drive kept: %s\n", drive.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(drive, ignored);
}

void EndTestProcess(int) {}

std::filesystem::path ProgramDataDir(const std::filesystem::path& drive) { return drive / "ProgramData"; }

std::optional<std::filesystem::path> BuildDirFromRunner() {
  if (const char* dir = std::getenv("QUOR_BUILD_DIR")) return std::filesystem::path(dir);
  return std::nullopt;
}

}  // namespace QuorTest::detail
