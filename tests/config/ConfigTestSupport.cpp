/*
 * Gives the tests two views of the configuration, one through the store's own lookup and one
 * straight from the disk, and counts captured log records.
 */
#include "tests/config/ConfigTestSupport.h"

#include <fstream>
#include <iterator>

#include "common/config/ConfigFile.h"
#include "tests/support/TestEnvironment.h"

namespace QuorConfigTest {

std::optional<std::string> Lookup(const std::string& key) {
  std::string value;
  if (!Quor::ConfigFile::instance().lookup(key, value, true)) return std::nullopt;
  return value;
}

std::optional<std::string> FileBytes() {
  // Binary mode keeps line endings as they are on disk, so comparisons are exact.
  std::ifstream in(QuorTest::ConfigFilePath(), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string LogPortLine() { return "LOG_SEND_PORT=" + std::to_string(QuorTest::LogPort()) + "\n"; }

int Count(const std::vector<QuorTest::CapturedLog>& logs, const std::string& needle, char level) {
  int n = 0;
  for (const auto& record : logs) {
    // A record counts once, however often it holds the text.
    if (record.level == level && record.text.find(needle) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace QuorConfigTest
