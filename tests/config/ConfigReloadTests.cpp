// Reloading while the process runs. These wait out the real 3 s interval.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/config/ConfigFile.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace QuorConfigTest;
using QuorTest::LogCapture;

void WaitOutTheReloadInterval() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(Quor::ConfigFile::kReloadIntervalNs) +
                              std::chrono::milliseconds(150));
}

TEST(ConfigReload, OnlyOnASecondReadAfterTheInterval) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("A=1\n");
  EXPECT_EQ(Lookup("A"), "1");
  QuorTest::WriteConfig("A=2\nC=3\n");
  EXPECT_EQ(Lookup("A"), "1") << "reloaded within the interval";

  WaitOutTheReloadInterval();
  LogCapture::instance().collect();
  // A key's first read is served from memory, even with the interval passed.
  EXPECT_EQ(Lookup("C"), std::nullopt);
  EXPECT_EQ(LogCapture::instance().count("Reloading config at", 0), 0);

  EXPECT_EQ(Lookup("A"), "2");
  auto logs = LogCapture::instance().collect();
  EXPECT_EQ(Count(logs, "Reloading config at " + Quor::ConfigFile::instance().path() + "\n", 'D'), 1);
  EXPECT_EQ(Count(logs, "\tA = 2\n\tC = 3\n", 'D'), 1);
  // The reload reset every key's first read.
  EXPECT_EQ(Lookup("C"), "3");
  EXPECT_EQ(Lookup("A"), "2");
}

TEST(ConfigReload, SamePairsLogNothingButChangesDo) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("A=1\n# first\n");
  EXPECT_EQ(Lookup("A"), "1");
  QuorTest::WriteConfig("\n# comments changed, pairs did not\nA=1\n");
  WaitOutTheReloadInterval();
  LogCapture::instance().collect();
  EXPECT_EQ(Lookup("A"), "1");
  EXPECT_EQ(Lookup("A"), "1");
  EXPECT_EQ(LogCapture::instance().count("config at", 0), 0);

  // The same interval again, now with a change: that reload is reported.
  QuorTest::WriteConfig("A=5\n");
  WaitOutTheReloadInterval();
  EXPECT_EQ(Lookup("A"), "5");
  EXPECT_EQ(LogCapture::instance().count("\tA = 5\n", 'D'), 1);
}

}  // namespace
