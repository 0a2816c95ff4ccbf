// The collector's reading of records, its output forms and its options.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/logging/LogRecord.h"
#include "services/logcollector/CollectorOptions.h"
#include "services/logcollector/LogRecordParser.h"
#include "services/logcollector/RecordFormatter.h"

namespace {

using QuorCollector::CollectorOptions;
using QuorCollector::LogRecordParser;
using QuorCollector::ParsedLogRecord;
using QuorCollector::RecordFormatter;

// Feeds records, texts and settings through the parser, the formatter and the option handling, and
// compares the results with expected values. Parsing yields either a record or an error text. A
// parsed record has a readable and a JSON output form, and raw bytes that could not be parsed have
// a malformed form of their own. Options are built in two steps, configuration text first and
// arguments second, on one shared options object. The tests keep no state between them, and where
// one has a table, a new case is one more row.
TEST(LogRecordParserTest, ReadsWellFormedRecords) {
  struct Case {
    std::string raw;
    char level;
    std::string exe;
    uint64_t micros;
    std::string text;
  };
  // A missing level field reads as 'D', and fields before the text may come in another order. Time
  // digits are base 64 with the most significant first: "BA" is 1 * 64 + 0 = 64, and no digits at
  // all mean 0. "P//////////" is 15 * 64^10 + (64^10 - 1), exactly UINT64_MAX. After "_M" the rest
  // is text as it stands, so "_M" and a final backslash there need no escape. The last row gives
  // its length of 12 because a plain literal would end at the NUL.
  const std::vector<Case> cases = {
      {"1_lW_e/opt/app_tBA_Mhello", 'W', "/opt/app", 64, "hello"},
      {"1_e/x_tB_M", 'D', "/x", 1, ""},
      {"1_lE_eC:\\\\x\\_y\\\\app.exe_t/_Mtext_with_M_and \\", 'E', "C:\\x_y\\app.exe", 63, "text_with_M_and \\"},
      {"1_lR_e_t_Mzero time", 'R', "", 0, "zero time"},
      {"1_e/x_lP_tBAA_Mfields in another order", 'P', "/x", 4096, "fields in another order"},
      {"1_e/x_tP//////////_Mlatest", 'D', "/x", UINT64_MAX, "latest"},
      {std::string("1_e/x_tB_M\0\xff", 12), 'D', "/x", 1, std::string("\0\xff", 2)},
  };
  for (const auto& c : cases) {
    auto outcome = LogRecordParser::parse(c.raw);
    // ASSERT rather than EXPECT, because the lines below dereference the optional record.
    ASSERT_TRUE(outcome.record.has_value()) << c.raw << ": " << outcome.error;
    EXPECT_EQ(outcome.record->levelLetter, c.level) << c.raw;
    EXPECT_EQ(outcome.record->exePath, c.exe) << c.raw;
    EXPECT_EQ(outcome.record->micros, c.micros) << c.raw;
    EXPECT_EQ(outcome.record->text, c.text) << c.raw;
  }
}

TEST(LogRecordParserTest, ReadsBackWhatTheSenderEncodes) {
  // Underscores and backslashes both need escaping in the path, and "game_.exe" puts an underscore
  // right before another character that must not be read as a field letter.
  const std::string path = "C:\\Program Files\\my_game\\game_.exe";
  for (auto level : {Quor::LogLevel::Error, Quor::LogLevel::Warning, Quor::LogLevel::Debug}) {
    for (uint64_t micros : {uint64_t{0}, uint64_t{1}, UINT64_C(1700000000123456), UINT64_MAX}) {
      // The text imitates level, executable, time and text fields; it must come back whole,
      // without changing the fields already read.
      const std::string text = "a_lE_e\\_t_M text";
      auto outcome = LogRecordParser::parse(Quor::LogRecord::Encode(level, Quor::LogRecord::Tag(path), micros, text));
      ASSERT_TRUE(outcome.record.has_value()) << outcome.error;
      // Debug is encoded without a level field, so for that level this also checks the parser's
      // default.
      EXPECT_EQ(outcome.record->levelLetter, Quor::LogRecord::LevelLetter(level));
      EXPECT_EQ(outcome.record->exePath, path);
      EXPECT_EQ(outcome.record->micros, micros);
      EXPECT_EQ(outcome.record->text, text);
    }
  }
}

TEST(LogRecordParserTest, NamesWhatIsWrongWithMalformedRecords) {
  struct Case {
    std::string raw;
    std::string error;
  };
  // Byte positions in the messages count from 0: in "1x_e" the 'x' is byte 1. An unprintable
  // version is shown as hex instead of as a character. "QAAAAAAAAAA" is 16 * 64^10 = 2^64, one
  // more than the largest time that fits. A repeated field is an error even when both values are
  // valid, so neither silently wins.
  const std::vector<Case> cases = {
      {"", "empty record"},
      {"2_e/x_tB_Mx", "unknown format version '2'"},
      {std::string("\x01_e", 3), "unknown format version byte 0x01"},
      {"1", "no text field"},
      {"1_e/x_tB", "no text field"},
      {"1x_e/x_tB_M", "no field at byte 1"},
      {"1_", "field letter missing at byte 1"},
      {"1_lX_e/x_tB_M", "unknown level \"X\""},
      {"1_lWW_e/x_tB_M", "unknown level \"WW\""},
      {"1_l_e/x_tB_M", "empty level field"},
      {"1_tB_Mx", "no executable field"},
      {"1_e/x_Mx", "no time field"},
      {"1_e/x_tB!_Mx", "bad time digit '!'"},
      {"1_e/x_tQAAAAAAAAAA_Mx", "time out of range"},
      {"1_e/x\\", "escape at the end of the record"},
      {"1_e/x_q1_tB_M", "unknown field 'q'"},
      {"1_e/a_e/b_tB_M", "duplicate executable field"},
      {"1_lW_lE_e/x_tB_M", "duplicate level field"},
      {"1_e/x_tB_tC_M", "duplicate time field"},
      // An unescaped "_" inside the path starts a field that does not exist.
      {"1_e/my_game_tB_Mx", "unknown field 'g'"},
  };
  for (const auto& c : cases) {
    auto outcome = LogRecordParser::parse(c.raw);
    EXPECT_FALSE(outcome.record.has_value()) << c.raw;
    EXPECT_EQ(outcome.error, c.error) << c.raw;
  }
}

TEST(RecordFormatterTest, TimesAreIsoUtcWithMicroseconds) {
  struct Case {
    uint64_t micros;
    std::string text;
  };
  // The third row is a leap day in a year divisible by 400. The last has 18446744073709 whole
  // seconds and 551615 microseconds, and shows that the year may grow past four digits instead of
  // wrapping or failing.
  const std::vector<Case> cases = {
      {0, "1970-01-01T00:00:00.000000Z"},
      {1, "1970-01-01T00:00:00.000001Z"},
      {951782400000000, "2000-02-29T00:00:00.000000Z"},
      {1700000000123456, "2023-11-14T22:13:20.123456Z"},
      {253402300799999999, "9999-12-31T23:59:59.999999Z"},
      {UINT64_MAX, "586524-01-19T08:01:49.551615Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordFormatter::IsoTime(c.micros), c.text) << c.micros;
}

TEST(RecordFormatterTest, ReadableAndJsonForms) {
  ParsedLogRecord record{'W', "/opt/my app", 1700000000123456, "first \"line\"\nsecond\tline\n"};
  // Readable output indents a continued line by four spaces and drops the final newline, but
  // leaves quotes and tabs alone. JSON keeps both newlines as escapes, so nothing of the text is
  // lost.
  EXPECT_EQ(RecordFormatter::Readable(record),
            "2023-11-14T22:13:20.123456Z Warning /opt/my app: first \"line\"\n    second\tline");
  EXPECT_EQ(RecordFormatter::Json(record),
            "{\"time\":\"2023-11-14T22:13:20.123456Z\",\"micros\":1700000000123456,\"level\":\"Warning\","
            "\"exe\":\"/opt/my app\",\"text\":\"first \\\"line\\\"\\nsecond\\tline\\n\"}");
  record.levelLetter = 'D';
  record.text = "x";
  // Level names are padded to the seven characters of "Warning", so the paths line up: "Debug"
  // gets two spaces of padding and one separator.
  EXPECT_EQ(RecordFormatter::Readable(record), "2023-11-14T22:13:20.123456Z Debug   /opt/my app: x");
}

TEST(RecordFormatterTest, JsonStringsEscapeControlsAndRepairUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"q\"b\\s/", "q\\\"b\\\\s/"},
      {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
      {std::string("\x00\x01\x1f\x7f", 4), "\\u0000\\u0001\\u001f\\u007f"},
      {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80"},
      {"bad \xff end", "bad \\ufffd end"},
      {"overlong \xc0\xaf", "overlong \\ufffd\\ufffd"},
      {"surrogate \xed\xa0\x80", "surrogate \\ufffd\\ufffd\\ufffd"},
      {"cut \xe6\x97", "cut \\ufffd\\ufffd"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordFormatter::JsonString(c.text), c.json) << c.text;
}

TEST(RecordFormatterTest, MalformedRecordsArePrintedSafely) {
  const std::string raw("1\x00_\\\xff", 5);
  EXPECT_EQ(RecordFormatter::Malformed("no text field", raw, false), "malformed record: no text field: 1\\x00_\\\\\\xff");
  // Escaping happens twice here: the raw bytes are first made printable, then that result becomes
  // a JSON string. The single backslash in the input is therefore two after the first step and
  // four after the second.
  EXPECT_EQ(RecordFormatter::Malformed("no text field", raw, true),
            "{\"error\":\"malformed record: no text field\",\"raw\":\"1\\\\x00_\\\\\\\\\\\\xff\"}");
  const std::string longRaw(1000, 'z');
  // A long record is cut to the limit, and the suffix gives the full size, not the number of bytes
  // left out.
  EXPECT_EQ(RecordFormatter::Printable(longRaw), std::string(RecordFormatter::kPrintableLimit, 'z') + "... (1000 bytes)");
}

TEST(CollectorOptionsTest, ConfigurationThenArguments) {
  struct Case {
    std::string config;
    std::vector<std::string> args;
    std::string endpoint;
    bool json;
    std::string error;
  };
  // The first nonempty setting of a key wins, so 6001 beats 6002, while an empty value is passed
  // over and 6003 counts. Spaces around a line and a carriage return are trimmed, but
  // "LOG_SEND_PORT = 6000" does not set the port. Arguments override the configuration: 6000
  // becomes 7000.
  const std::vector<Case> cases = {
      {"", {}, "tcp://127.0.0.1:5395", false, ""},
      {"LOG_SEND_PORT=6000\n", {}, "tcp://127.0.0.1:6000", false, ""},
      {"  LOG_SEND_HOST=10.1.2.3  \r\nLOG_SEND_PORT=6001\nLOG_SEND_PORT=6002\n", {}, "tcp://10.1.2.3:6001", false, ""},
      {"# LOG_SEND_PORT=6000\nLOG_SEND_PORT=\nLOG_SEND_PORT=6003\n", {}, "tcp://127.0.0.1:6003", false, ""},
      {"LOG_SEND_PORT = 6000\n", {}, "tcp://127.0.0.1:5395", false, ""},
      {"LOG_SEND_PORT=6000\n", {"--port", "7000", "--json"}, "tcp://127.0.0.1:7000", true, ""},
      {"", {"--host=0.0.0.0", "--port=7001"}, "tcp://0.0.0.0:7001", false, ""},
      {"", {"--port"}, "", false, "option --port needs a port number"},
      {"", {"--port", "http"}, "", false, "invalid port 'http' (expected 1 to 65535)"},
      {"", {"--port", "70000"}, "", false, "invalid port '70000' (expected 1 to 65535)"},
      {"", {"--port", "0"}, "", false, "invalid port '0' (expected 1 to 65535)"},
      {"", {"--host"}, "", false, "option --host needs a host name or address"},
      {"", {"--json=yes"}, "", false, "option --json takes no value"},
      {"", {"--verbose"}, "", false, "unknown argument '--verbose'"},
      {"", {"extra"}, "", false, "unknown argument 'extra'"},
  };
  for (const auto& c : cases) {
    CollectorOptions options;
    std::vector<std::string> warnings;
    // The order matters: arguments applied first would be overwritten by the configuration.
    QuorCollector::ApplyConfig(c.config, options, warnings);
    auto error = QuorCollector::ApplyArguments(c.args, options);
    EXPECT_EQ(error.value_or(""), c.error) << c.config;
    // After an error the options are not compared, so those rows leave the endpoint empty.
    if (c.error.empty()) {
      EXPECT_EQ(options.endpoint(), c.endpoint) << c.config;
      EXPECT_EQ(options.json, c.json) << c.config;
    }
  }
}

TEST(CollectorOptionsTest, UnusablePortInTheConfigurationIsReported) {
  CollectorOptions options;
  std::vector<std::string> warnings;
  QuorCollector::ApplyConfig("LOG_SEND_PORT=abc\n", options, warnings);
  // A bad port in the configuration only warns and keeps the default, whereas a bad --port
  // argument is an error.
  EXPECT_EQ(options.port, 5395);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "ignoring LOG_SEND_PORT=abc in the configuration file (not a port)");
}

}  // namespace
