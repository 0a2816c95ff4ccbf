// Tests of what a per-process singleton does at its first use (the
// configuration store's first load, the logger's creation, the tracing
// module's one decision) need a process in which nothing has used it yet.
// CTest runs each test in a process of its own; a program run whole gives
// that only to its first test. Such a test begins with
//
//   TEST(Logger, GreetsFirst) {
//     QUOR_TEST_IN_FRESH_PROCESS();
//     ...
//   }
//
// and, in a process that has already started another test, runs alone in a
// new process of this program instead, with a C: drive, configuration file
// and log collector of its own. Its output there goes to this process's
// standard error; its result there (passed, skipped or failed) is its result
// here.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace QuorTest {

enum class FreshRun { Here, Passed, Skipped, Failed };

// Here when the current test is the first of this process (and so runs on);
// otherwise the outcome of running it alone in a new process. `detail`
// receives what to report.
FreshRun RunInFreshProcess(std::string& detail);

namespace detail {

// For TestMain: counts the tests started and tells LogCapture of each one.
void InstallTestEvents();

// For TestMain, before anything of the environment is made: in a process
// started by RunInFreshProcess, selects that one test, forgets the parent's
// drive and collector (so that the process makes its own) and sends its
// output to standard error. True in such a process.
bool EnterFreshProcess();

}  // namespace detail
}  // namespace QuorTest

#define QUOR_TEST_IN_FRESH_PROCESS()                                       \
  do {                                                                     \
    std::string quorFreshDetail;                                           \
    switch (::QuorTest::RunInFreshProcess(quorFreshDetail)) {              \
      case ::QuorTest::FreshRun::Here:                                     \
        break;                                                             \
      case ::QuorTest::FreshRun::Passed:                                   \
        return;                                                            \
      case ::QuorTest::FreshRun::Skipped:                                  \
        GTEST_SKIP() << quorFreshDetail;                                   \
      case ::QuorTest::FreshRun::Failed:                                   \
        FAIL() << quorFreshDetail;                                         \
    }                                                                      \
  } while (false)
