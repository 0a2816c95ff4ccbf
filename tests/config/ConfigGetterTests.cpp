// Typed getters and the options handed to other components.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/config/Config.h"
#include "common/config/ConfigFile.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace Quor;
using namespace QuorConfigTest;
using QuorTest::LogCapture;

// Writes one configuration file per test and reads it through the typed getters and the port
// options, which share the process-wide store. The first test runs a table of getters, then
// matches the collected errors against the same table. The second follows two port options through
// reads and writes down to the bytes of the file. The last one lets readers race a writer. Each
// test runs in a fresh process and has to write its file before anything reads the store.
TEST(ConfigGetters, ConvertOrFallBackWithAnError) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig(
      "INT_OK=42\nINT_NEG=-7\nINT_BAD=abc\nINT_SPACE= 7\nINT_HUGE=99999999999\n"
      "FLOAT_OK=1.5\nFLOAT_NAN=nan\nFLOAT_INF=INFINITY\nFLOAT_BAD=1.5x\n"
      "BOOL_UPPER=TRUE\nBOOL_T=t\nBOOL_F=False\nSYNC_SIGNAL_IS_PULSE=yes\nBOOL_ONE=1\n"
      "STR=hello world\n");
  // get is a closure, so the getter runs in the loop below and not while the table is built.
  // Results are compared as text, which lets one table hold every type.
  struct Case {
    std::string key;
    std::function<std::string()> get;
    std::string expected;
    bool logsError;
  };
  // The captures are by value because the returned closure outlives this call. The getter takes
  // its fallback as a callable too.
  auto i = [](const char* key, int fallback) {
    return [=] { return std::to_string(GetConfigInt(key, [=] { return fallback; })); };
  };
  // NaN compares unequal even to itself, so it is turned into a word before the comparison. Other
  // values get six decimals, so 1.5 becomes 1.500000.
  auto f = [](const char* key, float fallback) {
    return [=] {
      float v = GetConfigFloat(key, [=] { return fallback; });
      return std::isnan(v) ? std::string("nan") : std::isinf(v) ? std::string("inf") : std::to_string(v);
    };
  };
  auto b = [](const char* key, bool fallback) {
    return [=] { return std::string(GetConfigBool(key, [=] { return fallback; }) ? "true" : "false"); };
  };
  auto s = [](const char* key, const char* fallback) {
    return [=] { return GetConfigString(key, [=] { return std::string(fallback); }); };
  };
  // A missing key falls back silently, while a value that does not convert falls back with an
  // error. " 7" and "1.5x" are refused whole: INT_SPACE gives 3 and not 7, FLOAT_BAD gives 1.0 and
  // not 1.5. For BOOL_ONE the fallback is also true, so only the logged error shows that 1 was
  // refused.
  const Case cases[] = {
      {"INT_OK", i("INT_OK", 1), "42", false},
      {"INT_NEG", i("INT_NEG", 1), "-7", false},
      {"INT_BAD", i("INT_BAD", 5395), "5395", true},
      {"INT_SPACE", i("INT_SPACE", 3), "3", true},
      {"INT_HUGE", i("INT_HUGE", 3), "3", true},
      {"INT_MISSING", i("INT_MISSING", 8307), "8307", false},
      {"FLOAT_OK", f("FLOAT_OK", 0), std::to_string(1.5f), false},
      {"FLOAT_NAN", f("FLOAT_NAN", 0), "nan", false},
      {"FLOAT_INF", f("FLOAT_INF", 0), "inf", false},
      {"FLOAT_BAD", f("FLOAT_BAD", 1.0f), std::to_string(1.0f), true},
      {"BOOL_UPPER", b("BOOL_UPPER", false), "true", false},
      {"BOOL_T", b("BOOL_T", false), "true", false},
      {"BOOL_F", b("BOOL_F", true), "false", false},
      {"SYNC_SIGNAL_IS_PULSE", b(ConfigKeys::SYNC_SIGNAL_IS_PULSE, false), "false", true},
      {"BOOL_ONE", b("BOOL_ONE", true), "true", true},
      {"STR", s("STR", "x"), "hello world", false},
      {"STR_MISSING", s("STR_MISSING", "QuorRuntime"), "QuorRuntime", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.get(), c.expected) << c.key;

  auto logs = LogCapture::instance().collect();
  // Each row's getter has run once by now, so a bad value must have left exactly one error and a
  // good or missing one none.
  for (const auto& c : cases) {
    const std::string prefix = "Error processing config value: " + c.key + " from nsuserdefaults: ";
    EXPECT_EQ(Count(logs, prefix, 'E'), c.logsError ? 1 : 0) << c.key;
  }
  EXPECT_EQ(Count(logs, "Error processing config value: SYNC_SIGNAL_IS_PULSE from nsuserdefaults: invalid bool value yes",
                  'E'),
            1);
  EXPECT_EQ(Count(logs, "BOOL_ONE from nsuserdefaults: invalid bool value 1", 'E'), 1);
  // A value that does not convert is left as it is.
  EXPECT_EQ(Lookup(ConfigKeys::SYNC_SIGNAL_IS_PULSE), "yes");
}

TEST(ConfigOptions, PortsReadTheFileAtEachUse) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("RUNTIME_IPC_PORT=6001\n");
  auto compositor = CompositorClientPortOption();
  auto runtime = RuntimeIpcPortOption();
  // The file has no line for the compositor's port, so this is the option's default.
  EXPECT_EQ(compositor.get(), 8307);
  EXPECT_EQ(runtime.get(), 6001);
  runtime.set(6002);
  EXPECT_EQ(runtime.get(), 6002);
  compositor.set(9100);
  EXPECT_EQ(compositor.get(), 9100);
  // The changed key keeps its line and the new key goes to the end, behind the LOG_SEND_PORT line
  // that WriteConfig put first.
  EXPECT_EQ(FileBytes(), LogPortLine() + "RUNTIME_IPC_PORT=6002\nCOMPOSITOR_CLIENT_PORT=9100\n");
}

// Readers and writers on several threads: run under the thread sanitizer
// this checks the locking, and every read must see one of the written values.
TEST(ConfigConcurrency, ReadersAndAWriter) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("PORT=100\n");
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t) {
    // Failures are counted in an atomic and checked once after the joins.
    threads.emplace_back([&bad] {
      for (int n = 0; n < 2000; ++n) {
        int port = GetConfigInt("PORT", [] { return -1; });
        // The file starts at 100 and the writer goes from 101 to 120. The fallback of -1 lies
        // outside that range, so a read that misses the key counts as bad too.
        if (port < 100 || port > 120) ++bad;
        // This key is not in the file, so the answer has to come from the fallback while the
        // writer is busy.
        if (GetConfigBool(ConfigKeys::COMPOSITOR_CLIENT_SYNC_SUBMIT, [] { return true; }) != true) ++bad;
      }
    });
  }
  threads.emplace_back([] {
    for (int n = 1; n <= 20; ++n) ConfigFile::instance().set("PORT", 100 + n, false);
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
  // There is one writer and it has been joined, so its last value, 100 + 20, must stand.
  EXPECT_EQ(GetConfigInt("PORT", [] { return -1; }), 120);
}

}  // namespace
