// The wire encoding of log records, checked against hand-written bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/logging/LogRecord.h"

namespace {

using Quor::LogLevel;
using Quor::LogRecord;

// Encodes times, executable tags and whole records and compares them with literal strings. A tag
// is built and escaped once, then handed to Encode, which inserts it unchanged between level and
// time.
std::string Time(uint64_t micros) {
  std::string out;
  LogRecord::AppendTime(out, micros);
  return out;
}

TEST(LogRecordTest, TimeIsBase64WithoutLeadingZeroDigits) {
  struct Case {
    uint64_t micros;
    std::string digits;
  };
  // The rows sit at the edges of the digit alphabet: A to Z are 0 to 25, a to z start at 26, 0 to
  // 9 at 52. Zero has no digits, and 64 is the first value to need two.
  const std::vector<Case> cases = {
      {0, ""},
      {1, "B"},
      {25, "Z"},
      {26, "a"},
      {52, "0"},
      {62, "+"},
      {63, "/"},
      {64, "BA"},
      {65, "BB"},
      {4095, "//"},
      {4096, "BAA"},
      {UINT64_C(1700000000123456), "GCiQYICJA"},
      {UINT64_MAX, "P//////////"},
  };
  for (const auto& c : cases) EXPECT_EQ(Time(c.micros), c.digits) << c.micros;
}

TEST(LogRecordTest, TagEscapesUnderscoresAndBackslashes) {
  EXPECT_EQ(LogRecord::Tag("C:\\x_y\\app.exe"), "_eC:\\\\x\\_y\\\\app.exe");
  EXPECT_EQ(LogRecord::Tag("/opt/a__b/c"), "_e/opt/a\\_\\_b/c");
  EXPECT_EQ(LogRecord::Tag(""), "_e");
}

TEST(LogRecordTest, RecordsCarryTheLevelUnlessDebugAndTheTextUnescaped) {
  const std::string tag = LogRecord::Tag("/x_y");
  struct Case {
    LogLevel level;
    std::string record;
  };
  const std::vector<Case> cases = {
      {LogLevel::Error, "1_lE_e/x\\_y_tBA_Ma_b\\c"},
      {LogLevel::Warning, "1_lW_e/x\\_y_tBA_Ma_b\\c"},
      {LogLevel::Debug, "1_e/x\\_y_tBA_Ma_b\\c"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogRecord::Encode(c.level, tag, 64, "a_b\\c"), c.record);
  // A zero time and an empty text still leave their "_t" and "_M" marks in the record.
  EXPECT_EQ(LogRecord::Encode(LogLevel::Warning, tag, 0, ""), "1_lW_e/x\\_y_t_M");
}

TEST(LogRecordTest, LevelsFromFiveOnAreRejected) {
  for (uint64_t level : {5ull, 6ull, 1000ull}) {
    try {
      LogRecord::Encode(static_cast<LogLevel>(level), "_e", 1, "text");
      // Reached only when Encode did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << level;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Out of bounds log level " + std::to_string(level));
    }
  }
}

}  // namespace
