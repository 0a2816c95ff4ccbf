// Entry point of every Windows test program: a fresh configuration file and
// a log collector before any test (and so before the module's first log
// line). A child process started by a test inherits QUOR_TEST_LOG_PORT and
// logs to its parent's collector.
#include <gtest/gtest.h>
#include <windows.h>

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
  const std::filesystem::path drive("C:\\");
  if (const char* given = std::getenv("QUOR_TEST_LOG_PORT"); given && *given) {
    QuorTest::InitTestEnvironment(drive, std::atoi(given), false);
  } else {
    int port = QuorTest::FreePort();
    QuorTest::InitTestEnvironment(drive, port, true);
    QuorTest::LogCapture::instance().bind(port);
    SetEnvironmentVariableA("QUOR_TEST_LOG_PORT", std::to_string(port).c_str());
    _putenv_s("QUOR_TEST_LOG_PORT", std::to_string(port).c_str());
  }
  return RUN_ALL_TESTS();
}
