// Entry point of every test program: gives the process its own C: drive,
// configuration file and log collector before any test (and so before the
// module's first log line). A child process started by a test inherits
// QUOR_DRIVE_C and QUOR_TEST_LOG_PORT and shares its parent's; a test run
// alone in a new process (FreshProcess.h) gets its own again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/FreshProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestEnvironmentOs.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QuorTest::detail::EnterFreshProcess();
  const std::filesystem::path drive = QuorTest::detail::TestDrive();
  if (drive.empty()) return 2;
  if (const char* given = std::getenv("QUOR_TEST_LOG_PORT"); given && *given) {
    QuorTest::InitTestEnvironment(drive, std::atoi(given), false);
  } else {
    const int port = QuorTest::LogCapture::instance().bind();
    QuorTest::InitTestEnvironment(drive, port, true);
    QuorTest::SetEnv("QUOR_TEST_LOG_PORT", std::to_string(port));
  }
  QuorTest::detail::InstallTestEvents();
  const int result = RUN_ALL_TESTS();
  QuorTest::detail::ReleaseTestDrive(drive, result == 0);
  QuorTest::detail::EndTestProcess(result);
  return result;
}
