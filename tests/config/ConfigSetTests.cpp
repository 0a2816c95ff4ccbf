// Writing values back: when the file is rewritten, and what it then holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "common/config/Config.h"
#include "common/config/ConfigFile.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/Portable.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace Quor;
using namespace QuorConfigTest;
using QuorTest::LogCapture;

// Changes values through the store and checks the file's bytes and the log afterwards. The rows of
// kCases each load a file, perform one change and state whether the file is rewritten. The tests
// after them cover a missing directory, a file that another writer changed meanwhile, and a write
// that fails. All go through the one store of the process, so each test needs a fresh process and
// must prepare its file before the store is first used.
ConfigFile& Store() { return ConfigFile::instance(); }

// act runs after the first load. fileAfter leaves out the LOG_SEND_PORT line, which the test puts
// in front.
struct SetCase {
  std::string name;
  std::string lines;
  std::function<void()> act;
  std::optional<std::string> fileAfter;  // nullopt: the file must be left byte for byte
  std::string reportText;
};

// The last argument of set() marks the value as a default. A default for an unknown key and an
// unchanged value leave the file alone, comments included. Other changes rewrite it from the
// stored pairs, so comments, blank lines and bad lines disappear: "# dropped", "A=1" and "bad
// line" plus NEWKEY become just A=1 and NEWKEY=5. The last row passes true as well, yet is
// written, because A is already in the file.
const SetCase kCases[] = {
    {"DefaultForAnUnknownKeyWritesNothing", "# keep me\nA=1\n", [] { Store().set("NEWKEY", "5", true); },
     std::nullopt, "\tValue is default (not writing file)\n"},
    {"NewKeyRewritesTheWholeFile", "# dropped\nA=1\n\nbad line\n", [] { Store().set("NEWKEY", "5", false); },
     "A=1\nNEWKEY=5\n", "Setting NEWKEY to 5\n"},
    {"LookedUpKeyIsWrittenEvenAsDefault", "# dropped\n",
     [] {
       // The read has to come before the set: it makes the key one the store has been asked for,
       // although the file has no line for it.
       EXPECT_EQ(GetConfigInt(ConfigKeys::RUNTIME_IPC_PORT, [] { return 5394; }), 5394);
       RuntimeIpcPortOption().set(5394);
     },
     "RUNTIME_IPC_PORT=5394\n", "Setting RUNTIME_IPC_PORT to 5394\n"},
    {"SameValueWritesNothing", "A=1\n# kept\n", [] { Store().set("A", "1", false); }, std::nullopt,
     "\tValue unchanged (not writing file)\n"},
    {"ChangedValueKeepsItsPlace", "A=1\nB=3\n", [] { Store().set("A", 2, true); }, "A=2\nB=3\n",
     "Setting A to 2\n"},
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }

class ConfigSet : public testing::TestWithParam<SetCase> {};

TEST_P(ConfigSet, Rules) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const SetCase& c = GetParam();
  QuorTest::WriteConfig(c.lines);
  // Taken before act() and with the LOG_SEND_PORT line included, so it can be compared as it is
  // when no write is expected.
  const std::string before = FileBytes().value();
  (void)Store();  // the first load

  c.act();
  const auto after = FileBytes();
  EXPECT_EQ(after, c.fileAfter ? LogPortLine() + *c.fileAfter : before);
  auto logs = LogCapture::instance().collectUntil(c.reportText, 'D');
  EXPECT_EQ(Count(logs, c.reportText, 'D'), 1) << c.reportText;
  // The logged size must match the file on disk. For a row that writes nothing this line must be
  // absent.
  const std::string writing = "Writing " + std::to_string(after ? after->size() : 0) + " bytes to " + Store().path();
  EXPECT_EQ(Count(logs, writing, 'D'), c.fileAfter ? 1 : 0) << writing;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigSet, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SetCase>& info) { return info.param.name; });

// Reading a port with no file present gives the default and creates nothing; only the set makes
// the directory and the file.
TEST(ConfigSetFile, MissingFileThenSetCreatesDirectoryAndFile) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const auto dir = QuorTest::ConfigFilePath().parent_path();
  std::filesystem::remove_all(dir);
  auto port = CompositorClientPortOption();
  EXPECT_EQ(port.get(), 8307);
  EXPECT_FALSE(std::filesystem::exists(dir));

  port.set(9100);
  // There was no file to load, so not even a LOG_SEND_PORT line appears.
  EXPECT_EQ(FileBytes(), "COMPOSITOR_CLIENT_PORT=9100\n");
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(port.get(), 9100);
  // The skip returns here, so it leaves out only the access check below; a failure noted above
  // still fails the test.
  if (!QuorTest::KeepsAccessLists()) GTEST_SKIP() << "this system keeps no access lists (Wine): see Portable.h";
  EXPECT_TRUE(QuorTest::EveryoneCanWrite(dir)) << "the shared directory must be writable for everyone";
}

// Without the wait the write would go out from the stale options and lose
// the other process's line; a set more than 0.5 s after the last load reloads
// first.
TEST(ConfigSetFile, ReloadsBeforeWritingWhenTheLoadIsOld) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("A=1\n");
  EXPECT_EQ(Lookup("A"), "1");
  QuorTest::WriteConfig("A=1\nOTHER=7\n");
  // 600 ms is also far below the 3 s after which a read may reload, so the reload seen below
  // belongs to the set.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  LogCapture::instance().collect();

  Store().set("C", "3", false);
  // OTHER was written behind the store's back and survives, with C added after it.
  EXPECT_EQ(FileBytes(), LogPortLine() + "A=1\nOTHER=7\nC=3\n");
  EXPECT_EQ(LogCapture::instance().count("Setting C to 3\n\tReloading config at ", 'D'), 1);
}

// set() stores and reports the value before it opens the file, so the exception undoes neither.
TEST(ConfigSetFile, FailedWriteThrowsAfterTheReportAndKeepsTheValue) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("A=1\n");
  EXPECT_EQ(Lookup("A"), "1");
  // A directory where the file should be: it cannot be opened for writing.
  std::filesystem::remove(QuorTest::ConfigFilePath());
  // The directory takes the file's own path, so opening fails whatever rights the user has.
  std::filesystem::create_directory(QuorTest::ConfigFilePath());

  try {
    Store().set("K", "v", false);
    FAIL() << "the write went through";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "unable to open file");
  }
  EXPECT_EQ(LogCapture::instance().count("Setting K to v\n", 'D'), 1);
  // Served from memory, as the file never received it.
  EXPECT_EQ(Lookup("K"), "v");
}

}  // namespace
