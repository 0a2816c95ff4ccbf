// What one load of the file makes of its lines, and how the first report
// describes it.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/config/ConfigFile.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace QuorConfigTest;
using QuorTest::LogCapture;
using namespace std::string_literals;

// Feeds small configuration files to the store and checks both the values it then returns and the
// log report of its first load. The rows of kCases drive the parameterized test, where an expected
// nullopt means that the key must not be found. A separate test compares one whole report,
// character for character. Only the first load of a process writes this report, so each test runs
// in a fresh one and writes its file before the first Lookup.
struct Expected {
  std::string key;
  std::optional<std::string> value;
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ParseCase {
  std::string name;
  std::string lines;  // written after the environment's LOG_SEND_PORT line
  std::vector<Expected> values;
  // W when the load complains about at least one line, D when it has no complaint.
  char reportLevel;                    // level letter of the first report
  std::vector<std::string> inReport;   // texts the first report must contain
  std::vector<std::string> notInReport;
};

// A function, so that the row's input and its expected value are built from the same text.
std::string LongValue() { return std::string(200000, 'v'); }

// A line is trimmed at its ends and split at its first equals sign. So "A = 1" yields the key "A "
// with the value " 1", reported with two spaces on each side of the sign, and the URL keeps its
// second equals sign. An empty value does not claim its key, so a later A=2 counts and is no
// duplicate. The s suffix in BinaryGarbage keeps the NUL bytes; without it the string would end at
// the first one, before A=1.
const ParseCase kCases[] = {
    {"DuplicateKeepsTheFirst", "A=1\nA=2\n", {{"A", "1"}}, 'W', {"\tDuplicate key: A\n", "\tA = 1\n"}, {"A = 2"}},
    {"EmptyValueLeavesTheKeyOpen",
     "A=\nA=2\n",
     {{"A", "2"}},
     'W',
     {"\tEmpty value for key A\n", "\tA = 2\n"},
     {"Duplicate"}},
    {"Comment", "# A=1\n#B=2\n", {{"A", std::nullopt}, {"B", std::nullopt}, {"#B", std::nullopt}}, 'D', {}, {"A = "}},
    {"SurroundingSpaceIsTrimmed", "  A=1  \n\tB=x y\t\n", {{"A", "1"}, {"B", "x y"}}, 'D', {"\tA = 1\n"}, {}},
    {"SpaceAroundTheEqualsSignStays",
     "A = 1\n",
     {{"A ", " 1"}, {"A", std::nullopt}},
     'D',
     {"\tA  =  1\n"},
     {}},
    {"CarriageReturnsAreTrimmed", "A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}, 'D', {"\tB = 2\n"}, {"\r"}},
    {"ValueMayHoldEqualsSigns", "URL=tcp://h:1?a=b\n", {{"URL", "tcp://h:1?a=b"}}, 'D', {}, {}},
    {"NoEqualsSign", "JUSTTEXT\nB=2\n", {{"B", "2"}, {"JUSTTEXT", std::nullopt}}, 'W', {"\tNo equals sign on line\n"}, {}},
    {"EmptyKey", "=5\nB=2\n", {{"B", "2"}, {"", std::nullopt}}, 'W', {"\tEmpty key\n"}, {}},
    {"NoFinalNewline", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}, 'D', {"\tB = 2\n"}, {}},
    {"BinaryGarbage",
     "\x01\x02\xff\xfe\x00garbage\n\x80\x81=\x9f\nA=1\n\x00\x00\x00"s,
     {{"A", "1"}, {"\x80\x81", "\x9f"}},
     'W',
     {"\tNo equals sign on line\n", "\tA = 1\n"},
     {}},
    {"VeryLongLines",
     "LONG=" + LongValue() + "\n" + std::string(300000, 'x') + "\nAFTER=1\n",
     {{"LONG", LongValue()}, {"AFTER", "1"}},
     'W',
     {"\tNo equals sign on line\n", "\tAFTER = 1\n"},
     {}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ConfigParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ConfigParse, LoadsWhatItCanAndReportsTheRest) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const ParseCase& c = GetParam();
  QuorTest::WriteConfig(c.lines);
  // Each key is looked up only once, because a second read of a key may reload the file.
  for (const auto& expected : c.values) {
    EXPECT_EQ(Lookup(expected.key), expected.value) << "key [" << expected.key << "]";
  }
  // The lines before this are first reads: none of them may reload.
  EXPECT_EQ(Lookup("LOG_SEND_PORT"), std::to_string(QuorTest::LogPort()));

  const std::string header = "Loading config at " + Quor::ConfigFile::instance().path() + "\n";
  // Waits for the report to arrive. The header begins with a capital L, so it does not match
  // inside a "Reloading config at" record.
  auto logs = LogCapture::instance().collectUntil(header, c.reportLevel);
  ASSERT_EQ(Count(logs, header, c.reportLevel), 1) << "first report missing or at another level";
  for (const auto& record : logs) {
    // Only the first report is searched, so the same text in another record neither helps nor
    // harms.
    if (record.text.find(header) == std::string::npos) continue;
    for (const auto& text : c.inReport) EXPECT_NE(record.text.find(text), std::string::npos) << text;
    for (const auto& text : c.notInReport) EXPECT_EQ(record.text.find(text), std::string::npos) << text;
  }
}

// The names read like Lines/ConfigParse.LoadsWhatItCanAndReportsTheRest/EmptyKey, which is also
// what a test filter has to match.
INSTANTIATE_TEST_SUITE_P(Lines, ConfigParse, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Complaints come before the pairs, and the pairs are in key order and not in file order: B=2
// stands first in the file, yet A is listed first.
TEST(ConfigFirstReport, ExactTextWithIndentation) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("B=2\nbad line\nA=1\n");
  EXPECT_EQ(Lookup("A"), "1");
  EXPECT_EQ(Quor::ConfigFile::instance().path(), QuorTest::ConfigFilePath().string());
  const std::string expected = "Loading config at " + QuorTest::ConfigFilePath().string() +
                               "\n"
                               "\tNo equals sign on line\n"
                               "\tA = 1\n"
                               "\tB = 2\n"
                               "\tLOG_SEND_PORT = " +
                               std::to_string(QuorTest::LogPort()) + "\n";
  EXPECT_EQ(LogCapture::instance().count(expected, 'W'), 1);
}

}  // namespace
