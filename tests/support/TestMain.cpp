// Entry point of every test program: gives the process its own C: drive and
// log collector before any test (and so before the module's first log line).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace QuorTest {
void InitTestEnvironment(const std::filesystem::path& drive, int logPort, bool fresh);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::filesystem::path drive;
  if (const char* given = std::getenv("QUOR_DRIVE_C"); given && *given) {
    drive = given;  // a parent test process handed its drive down
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "quor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    drive = pattern;
    setenv("QUOR_DRIVE_C", pattern.c_str(), 1);
  }
  int port = 0;
  if (const char* given = std::getenv("QUOR_TEST_LOG_PORT"); given && *given) {
    port = std::atoi(given);
    QuorTest::InitTestEnvironment(drive, port, false);
  } else {
    port = QuorTest::FreePort();
    QuorTest::InitTestEnvironment(drive, port, true);
    QuorTest::LogCapture::instance().bind(port);
    setenv("QUOR_TEST_LOG_PORT", std::to_string(port).c_str(), 1);
  }
  return RUN_ALL_TESTS();
}
