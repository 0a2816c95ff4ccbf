// Identifiers, the clock and thread names.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/platform/Clock.h"
#include "common/platform/RandomUuid.h"
#include "common/platform/ThreadName.h"
#include "tests/support/Portable.h"

namespace {

// The shape is 32 hexadecimal digits in groups of 8-4-4-4-12, which with four hyphens gives 36
// characters and puts the hyphens at indexes 8, 13, 18 and 23. Upper-case digits are refused.
TEST(RandomUuidString, ShapeAndDistinctValues) {
  const std::string first = Quor::RandomUuidString();
  ASSERT_EQ(first.size(), 36u);
  for (size_t i = 0; i < first.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(first[i], '-') << first;
    } else {
      EXPECT_NE(std::string("1234567890abcdef").find(first[i]), std::string::npos) << first;
    }
  }
  EXPECT_NE(Quor::RandomUuidString(), first);
}

TEST(SteadyNowNs, CountsNanoseconds) {
  const int64_t start = Quor::SteadyNowNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t elapsed = Quor::SteadyNowNs() - start;
  // sleep_for waits at least the time asked for, so 20 ms must read as 20,000,000 or more; a
  // microsecond count would be near 20,000. The upper limit of 20 seconds leaves room for a busy
  // machine.
  EXPECT_GE(elapsed, 20'000'000);
  EXPECT_LT(elapsed, 20'000'000'000);
}

// Names a short-lived thread so that the test runner's own name stays as it was. The name is read
// back inside that thread, and join() completes before named is returned.
std::string NameSetInThread(const std::string& name) {
  std::string named;
  std::thread([&] {
    Quor::SetThreadName(name);
    named = QuorTest::CurrentThreadName();
  }).join();
  return named;
}

#if defined(_WIN32)
// A thread description is a string of any length: nothing is cut.
TEST(SetThreadName, KeepsTheWholeName) {
  EXPECT_EQ(NameSetInThread("ClientHeartbeatThread"), "ClientHeartbeatThread");
  EXPECT_EQ(NameSetInThread("WindowThread_A\xC3\xA9"), "WindowThread_A\xC3\xA9");
}
#else
TEST(SetThreadName, KeepsFifteenBytesAtACharacterBoundary) {
  // The name has 21 bytes and the first 15 are kept; the 12 bytes of the next one fit whole.
  EXPECT_EQ(NameSetInThread("ClientHeartbeatThread"), "ClientHeartbeat");
  EXPECT_EQ(NameSetInThread("ConfigReport"), "ConfigReport");
  // 14 ASCII bytes and a two-byte character: the character is dropped whole.
  EXPECT_EQ(NameSetInThread("WindowThread_A\xC3\xA9"), "WindowThread_A");
}
#endif

}  // namespace
