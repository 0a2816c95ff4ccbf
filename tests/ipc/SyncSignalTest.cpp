// Sync signals across two real processes, the missed-sync rule, pulse mode,
// and the signal object's own states.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/errors/SystemErrorText.h"
#include "ipc/SyncSignal.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::SyncWaitResult;

// The process id keeps names apart between test processes. Within one process the same word gives
// the same name again, which the missed-sync test uses to join its own event a second time.
std::string UniqueName(const char* what) { return std::string("quor-test-") + what + "-" + std::to_string(GetCurrentProcessId()); }

// Returns the message of a std::runtime_error, or "no failure" when the action returns normally.
// An exception of another type passes through and fails the calling test.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no failure";
}

int Count(const std::vector<QuorTest::CapturedLog>& records, const std::string& needle, char level) {
  int n = 0;
  for (const auto& r : records) n += r.level == level && r.text.find(needle) != std::string::npos;
  return n;
}

// Opens the parent's signal by its full name and waits for one signal.
QUOR_TEST_CHILD(WaitForOneSignal) {
  Quor::SyncSignal signal = Quor::OpenSyncSignal(args.at(0));
  // The exit status is 0 either way, so the parent can tell a wake-up from a time-out only by this
  // line.
  QuorTest::ChildSay(signal.wait(10000) == SyncWaitResult::Signaled ? "signaled" : "timed out");
  return 0;
}

// Signals every few milliseconds until the parent says stop.
QUOR_TEST_CHILD(SignalUntilStopped) {
  Quor::SyncSignal signal = Quor::OpenSyncSignal(args.at(0));
  // At up to 5 ms a round, 2000 rounds end the child after about 10 s if no stop arrives. The
  // status 1 then fails the parent's exit check.
  for (int i = 0; i < 2000; ++i) {
    signal.signal();
    if (QuorTest::ChildHear(5ms)) return 0;
  }
  return 1;
}

TEST(SyncSignal, WakesAWaiterInTheOtherProcess) {
  {
    // The child waits, this process signals until the child has woken.
    const std::string name = UniqueName("to-child");
    Quor::SyncSignal signal = Quor::CreateSyncSignal(name);
    ASSERT_EQ(signal.name(), "Global\\" + name);
    QuorTest::ChildProcess child("WaitForOneSignal", {signal.name()});
    std::optional<std::string> said;
    // One signal would not do: given before the child blocks in its wait, it is lost. The loop
    // therefore repeats it, paced by the 5 ms read, until the child reports.
    for (int i = 0; i < 2000 && !said; ++i) {
      signal.signal();
      said = child.readLine(5ms);
    }
    EXPECT_EQ(said.value_or("nothing"), "signaled");
    EXPECT_EQ(child.wait(10s), 0);
  }
  {
    // The child opens a signal created here and signals; this process waits.
    const std::string name = UniqueName("from-child");
    Quor::SyncSignal signal = Quor::CreateSyncSignal(name);
    QuorTest::ChildProcess child("SignalUntilStopped", {signal.name()});
    EXPECT_EQ(signal.wait(10000), SyncWaitResult::Signaled);
    child.writeLine("stop");
    EXPECT_EQ(child.wait(10s), 0);
  }
}

TEST(SyncSignal, ASignalNobodyWaitedForIsReportedAndDropped) {
  QuorTest::WriteConfig("SYNC_SIGNAL_IS_PULSE=false\n");  // a pulse with no waiter is lost unreported
  Quor::SyncSignal signal = Quor::CreateSyncSignal(UniqueName("missed"));
  // Takes the records logged so far, so that the count below covers only this test.
  QuorTest::LogCapture::instance().collect(0ms);
  signal.signal();
  EXPECT_EQ(signal.wait(200), SyncWaitResult::TimedOut);
  EXPECT_EQ(signal.wait(50), SyncWaitResult::TimedOut);  // nothing left over
  EXPECT_FALSE(signal.isWaiting());
  const auto records = QuorTest::LogCapture::instance().collect();
  EXPECT_EQ(Count(records, "Sync signal " + signal.name() + " missed one or more syncs.", 'W'), 1);

  // Creating an existing name joins the same event.
  Quor::SyncSignal same = Quor::CreateSyncSignal(UniqueName("missed"));
  same.signal();
  EXPECT_EQ(signal.wait(50), SyncWaitResult::TimedOut);
  // One and not two, because the collect above already took the first warning.
  EXPECT_EQ(Count(QuorTest::LogCapture::instance().collect(), " missed one or more syncs.", 'W'), 1);
}

TEST(SyncSignal, PulseModeReleasesOnlyABlockedWaiter) {
  QuorTest::WriteConfig("SYNC_SIGNAL_IS_PULSE=true\n");
  Quor::SyncSignal signal = Quor::CreateSyncSignal(UniqueName("pulse"));
  QuorTest::LogCapture::instance().collect(0ms);

  signal.signal();  // nobody waits: not kept
  EXPECT_EQ(signal.wait(100), SyncWaitResult::TimedOut);
  EXPECT_EQ(Count(QuorTest::LogCapture::instance().collect(), "missed one or more syncs", 'W'), 0);

  auto waiter = std::async(std::launch::async, [&] { return signal.wait(5000); });
  while (!signal.isWaiting()) std::this_thread::yield();
  // isWaiting() can turn true just before the thread really blocks, and a pulse falling in that
  // gap would release nobody.
  std::this_thread::sleep_for(20ms);  // blocked in the wait by now
  signal.signal();
  // The 3 s limit is shorter than the 5 s wait, so a lost pulse shows up here as a future that is
  // not ready. The future's destructor then still blocks until the wait ends, which keeps the
  // signal alive for the thread.
  ASSERT_EQ(waiter.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(waiter.get(), SyncWaitResult::Signaled);
}

TEST(SyncSignal, NamesHandlesAndMoves) {
  Quor::SyncSignal invalid;
  EXPECT_EQ(invalid.name(), "INVALID");
  EXPECT_FALSE(invalid.isValid());
  EXPECT_EQ(FailureOf([&] { invalid.signal(); }), "Invalid handle");
  EXPECT_EQ(FailureOf([&] { (void)invalid.wait(10); }), "Invalid handle");

  Quor::SyncSignal unnamed = Quor::CreateSyncSignal("");
  EXPECT_TRUE(std::regex_match(unnamed.name(),
                               std::regex(R"(Global\\QUOR-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})")))
      << unnamed.name();
  EXPECT_NE(Quor::CreateSyncSignal("").name(), unnamed.name());

  const std::string missing = "Global\\" + UniqueName("missing");
  // System error 2 is ERROR_FILE_NOT_FOUND: opening, unlike creating, needs an event that exists.
  EXPECT_EQ(FailureOf([&] { (void)Quor::OpenSyncSignal(missing); }), "unable to open: " + Quor::SystemErrorText(2));

  Quor::SyncSignal b = Quor::CreateSyncSignal(UniqueName("moved"));
  const std::string bName = b.name();
  Quor::SyncSignal a;
  // Assignment exchanges the handles, and the source keeps its old name with "_MOVED" added. The
  // target takes the plain name, so a further move starts again from that.
  a = std::move(b);
  EXPECT_EQ(a.name(), bName);
  EXPECT_TRUE(a.isValid());
  EXPECT_EQ(b.name(), bName + "_MOVED");
  EXPECT_FALSE(b.isValid());  // it received a's empty handle

  Quor::SyncSignal c(std::move(a));
  EXPECT_EQ(c.name(), bName);
  EXPECT_EQ(a.name(), bName + "_MOVED");
  // The handle still works after changing hands.
  Quor::SyncSignal opened = Quor::OpenSyncSignal(bName);
  // The wait uses the handle that has moved twice and the signals come through a separately opened
  // one, so waking proves that both reach the same event. Signalling repeats because an early one
  // may find the thread not yet blocked.
  auto waiter = std::async(std::launch::async, [&] { return c.wait(5000); });
  while (!c.isWaiting()) std::this_thread::yield();
  while (waiter.wait_for(1ms) != std::future_status::ready) opened.signal();
  EXPECT_EQ(waiter.get(), SyncWaitResult::Signaled);
}

}  // namespace
