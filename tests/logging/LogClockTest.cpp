// The log records' clock: the carried clock against a counter and a system
// clock the tests move by hand, and the real one against the system clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/logging/CarriedClock.h"
#include "common/logging/LogClock.h"
#include "common/platform/ThreadName.h"

namespace {

// A 2.5 GHz counter and a system clock that the tests move, together or
// apart. `heldUpNs` pass inside each read of the clock, as for a thread held
// up between its two counter reads around it.
struct FakeSource {
  static inline uint64_t counter = 0;
  static inline uint64_t ns = 0;
  static inline uint64_t heldUpNs = 0;
  static inline int clockReads = 0;
  static inline bool usable = true;

  static uint64_t Counter() noexcept { return counter; }
  static uint64_t SystemNs() noexcept {
    ++clockReads;
    Pass(heldUpNs);
    return ns;
  }
  static bool CounterUsable() noexcept { return usable; }

  static void Reset() {
    counter = 1000;
    ns = 1767225600000000000;  // 2026-01-01
    heldUpNs = 0;
    clockReads = 0;
    usable = true;
  }
  // Both move: time passes.
  static void Pass(uint64_t passedNs) {
    ns += passedNs;
    counter += passedNs * 5 / 2;
  }
};

using Clock = Quor::CarriedClock<FakeSource>;
constexpr uint64_t kMs = 1000000;

class CarriedClockTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeSource::Reset(); }

  // Calls the clock `every` ns for `span` ns and returns how often it read
  // the system clock; each time must be the true one.
  int Run(Clock& clock, uint64_t span, uint64_t every, const std::string& step) {
    const int before = FakeSource::clockReads;
    for (uint64_t passed = 0; passed < span; passed += every) {
      FakeSource::Pass(every);
      EXPECT_EQ(clock.nowNs(), FakeSource::ns) << step << " at " << passed << " ns";
    }
    return FakeSource::clockReads - before;
  }

  // The rate is trusted after two agreeing intervals of a window each.
  void Calibrate(Clock& clock) {
    EXPECT_EQ(clock.nowNs(), FakeSource::ns);
    Run(clock, 2 * kMs + 1000, 1000, "calibrating");
  }
};

TEST_F(CarriedClockTest, ReadsTheSystemClockOncePerWindowOnceTwoIntervalsAgree) {
  Clock clock;
  EXPECT_EQ(clock.nowTicks(), FakeSource::ns / 100);
  EXPECT_EQ(Run(clock, 2 * kMs, 1000, "before a rate"), 2000) << "every call reads while there is no rate";
  EXPECT_EQ(Run(clock, 10 * kMs, 1000, "carried"), 10) << "one read per window";
  EXPECT_EQ(Run(clock, 10 * kMs, 7 * kMs, "sparse"), 2) << "calls a window apart read every time";
}

TEST_F(CarriedClockTest, AClockSetForwardShowsByTheEndOfTheWindowAndIsMeasuredAgain) {
  Clock clock;
  Calibrate(clock);
  // Set forward by 1 s half-way through a window: the carried time does not
  // see it until the window ends.
  FakeSource::Pass(kMs / 2);
  const uint64_t carried = FakeSource::ns;
  FakeSource::ns += 1000 * kMs;
  EXPECT_EQ(clock.nowNs(), carried);
  FakeSource::Pass(kMs / 2 + 1);
  EXPECT_EQ(clock.nowNs(), FakeSource::ns) << "read at the window's end";
  // The interval across the step gave no rate: the clock is read at every
  // call until two intervals agree again.
  EXPECT_EQ(Run(clock, 2 * kMs, 1000, "after the step"), 2000);
  EXPECT_EQ(Run(clock, 5 * kMs, 1000, "carried again"), 5);
}

TEST_F(CarriedClockTest, TimeNeverRunsBackByLessThanTheHoldButFollowsALargerStepBack) {
  Clock clock;
  Calibrate(clock);
  FakeSource::Pass(kMs / 2);
  const uint64_t last = clock.nowNs();
  // The window ends, and the clock read there is 5 us behind the carried time.
  FakeSource::Pass(kMs / 2 + 1);
  FakeSource::ns -= kMs / 2 + 1 + 5000;
  EXPECT_EQ(clock.nowNs(), last) << "held";
  FakeSource::Pass(6000);
  EXPECT_EQ(clock.nowNs(), FakeSource::ns) << "the clock has caught up";

  FakeSource::ns -= 1000 * kMs;
  FakeSource::Pass(2 * kMs);
  EXPECT_EQ(clock.nowNs(), FakeSource::ns) << "a clock set back by 1 s is followed";
}

TEST_F(CarriedClockTest, AReadingHeldUpBetweenItsCountsIsNotCarriedFrom) {
  Clock clock;
  Calibrate(clock);
  // 1 us between the counter reads around the clock's: the reading maps the
  // counter to a time up to 500 ns off, more than a record may be.
  FakeSource::heldUpNs = 1000;
  FakeSource::Pass(kMs + 1);
  EXPECT_EQ(clock.nowNs(), FakeSource::ns);
  FakeSource::heldUpNs = 0;
  FakeSource::Pass(1000);
  EXPECT_EQ(clock.nowNs(), FakeSource::ns) << "the next call reads again";
  EXPECT_EQ(Run(clock, 5 * kMs, 1000, "after a tight reading"), 5);
}

TEST_F(CarriedClockTest, WithoutAnInvariantCounterEveryCallReadsTheClock) {
  FakeSource::usable = false;
  Clock clock;
  EXPECT_EQ(Run(clock, 3 * kMs, 1000, "no counter"), 3000);
}

TEST_F(CarriedClockTest, ACounterBehindTheAnchorReadsTheClock) {
  Clock clock;
  Calibrate(clock);
  FakeSource::Pass(1000);
  FakeSource::counter -= 10000;  // another core's counter, 4 us behind
  const int reads = FakeSource::clockReads;
  EXPECT_EQ(clock.nowNs(), FakeSource::ns);
  EXPECT_EQ(FakeSource::clockReads, reads + 1);
}

uint64_t SystemMicros() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

TEST(LogClockTest, EveryThreadsTimesStayWithinAMicrosecondOfTheSystemClockAndNeverRunBack) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<std::string> faults(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&faults, t] {
      Quor::SetThreadName("LogClockReader");
      uint64_t last = 0;
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      while (std::chrono::steady_clock::now() < end && faults[t].empty()) {
        for (int i = 0; i < 100 && faults[t].empty(); ++i) {
          const uint64_t before = SystemMicros();
          const uint64_t now = Quor::LogClock::NowMicros();
          const uint64_t after = SystemMicros();
          // A microsecond either way: each side is cut to whole microseconds.
          if (now + 1 < before || now > after + 1 || now < last) {
            faults[t] = std::to_string(now) + " after " + std::to_string(last) + ", between " +
                        std::to_string(before) + " and " + std::to_string(after);
          }
          last = now;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
}

}  // namespace
