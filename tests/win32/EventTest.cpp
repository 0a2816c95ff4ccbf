// Events: auto-reset and manual-reset semantics, within a process and
// between two processes.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/win32/Win32TestSupport.h"

using namespace std::chrono_literals;
using QuorTest::ChildProcess;
using Win32Test::W;

namespace {

// Opens the named event and reports each wait's result ("0", "258" timed out).
//   args: name, then a list of time-outs in ms ("inf" for INFINITE), or
//   "hear" to wait for the parent's next line before going on.
QUOR_TEST_CHILD(EventWaiter) {
  HANDLE event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, W(args.at(0)).c_str());
  if (!event) return 10;
  QuorTest::ChildSay("open");
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "hear") {
      if (!QuorTest::ChildHear(20s)) return 11;
      continue;
    }
    DWORD timeout = args[i] == "inf" ? INFINITE : static_cast<DWORD>(std::stoul(args[i]));
    QuorTest::ChildSay(std::to_string(WaitForSingleObject(event, timeout)));
  }
  CloseHandle(event);
  return 0;
}

// Signals the named event once.
QUOR_TEST_CHILD(EventSetter) {
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, W(args.at(0)).c_str());
  if (!event) return 10;
  if (!SetEvent(event)) return 11;
  // Without SYNCHRONIZE this handle may not wait.
  if (WaitForSingleObject(event, 0) != WAIT_FAILED || GetLastError() != ERROR_ACCESS_DENIED) return 12;
  CloseHandle(event);
  return 0;
}

const std::string kSignalled = std::to_string(WAIT_OBJECT_0);
const std::string kTimedOut = std::to_string(WAIT_TIMEOUT);

HANDLE CreateNamed(const std::string& name, BOOL manual) {
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  return CreateEventW(&attributes, manual, FALSE, W(name).c_str());
}

TEST(Win32Events, AutoResetOneSetReleasesOneWaitAcrossProcesses) {
  const std::string name = Win32Test::UniqueName("auto");
  HANDLE event = CreateNamed(name, FALSE);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(Win32Test::Mode(Win32Test::ShmFile(name)), 0666u);  // the null DACL

  ChildProcess waiter("EventWaiter", {name, "inf", "300"});
  ASSERT_EQ(waiter.readLine(20s), "open");
  ASSERT_TRUE(Win32Test::WaitForWaiters(name, 1));
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(waiter.readLine(20s), kSignalled);
  EXPECT_EQ(waiter.readLine(20s), kTimedOut);  // the one set was consumed
  EXPECT_EQ(waiter.wait(20s), 0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(Win32Events, ASignalSetBeforeTheWaitIsSeenByIt) {
  const std::string name = Win32Test::UniqueName("early");
  HANDLE event = CreateNamed(name, FALSE);
  ASSERT_NE(event, nullptr);
  ChildProcess setter("EventSetter", {name});
  ASSERT_EQ(setter.wait(20s), 0);
  ChildProcess waiter("EventWaiter", {name, "0", "0"});
  EXPECT_EQ(waiter.readLine(20s), "open");
  EXPECT_EQ(waiter.readLine(20s), kSignalled);
  EXPECT_EQ(waiter.readLine(20s), kTimedOut);
  EXPECT_EQ(waiter.wait(20s), 0);
  CloseHandle(event);
}

TEST(Win32Events, ManualResetReleasesAllWaitersUntilReset) {
  const std::string name = Win32Test::UniqueName("manual");
  HANDLE event = CreateNamed(name, TRUE);
  ASSERT_NE(event, nullptr);
  ChildProcess first("EventWaiter", {name, "inf", "0", "hear", "inf"});
  ChildProcess second("EventWaiter", {name, "inf", "0", "hear", "200"});
  ASSERT_EQ(first.readLine(20s), "open");
  ASSERT_EQ(second.readLine(20s), "open");
  ASSERT_TRUE(Win32Test::WaitForWaiters(name, 2));
  ASSERT_TRUE(SetEvent(event));
  for (ChildProcess* child : {&first, &second}) {
    EXPECT_EQ(child->readLine(20s), kSignalled);
    EXPECT_EQ(child->readLine(20s), kSignalled);  // still set: a poll passes too
  }
  // After the reset both wait again (the first for ever, the second for
  // 200 ms): the second times out, a new set releases the first.
  ASSERT_TRUE(ResetEvent(event));
  first.writeLine("go");
  second.writeLine("go");
  EXPECT_EQ(second.readLine(20s), kTimedOut);
  ASSERT_TRUE(Win32Test::WaitForWaiters(name, 1));
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(first.readLine(20s), kSignalled);
  EXPECT_EQ(first.wait(20s), 0);
  EXPECT_EQ(second.wait(20s), 0);
  CloseHandle(event);
}

TEST(Win32Events, CreatingAnExistingEventKeepsItsTypeAndState) {
  const std::string name = Win32Test::UniqueName("existing");
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, W(name).c_str());
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  HANDLE again = CreateEventW(nullptr, FALSE, FALSE, W(name).c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(again, manual);
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);  // manual reset and initially set
  EXPECT_TRUE(CloseHandle(manual));
  EXPECT_TRUE(CloseHandle(again));
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, W(name).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Events, EachSetReleasesOneBlockedWaiter) {
  // Two sets while two threads are blocked release both: a set hands its
  // release to a blocked waiter instead of setting an already-claimed state.
  const std::string name = Win32Test::UniqueName("tickets");
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, W(name).c_str());
  ASSERT_NE(event, nullptr);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0) ++released;
    });
  }
  ASSERT_TRUE(Win32Test::WaitForWaiters(name, 2));
  SetEvent(event);
  SetEvent(event);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released, 2);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Win32Events, TimeOutsDoNotEndEarly) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 60), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
  CloseHandle(event);
}

}  // namespace
