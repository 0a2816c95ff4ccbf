#include "tests/support/FreshProcess.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
#include "tests/support/TestEnvironment.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace QuorTest {

namespace {

// Names the test to run alone; set by the parent for the new process only.
constexpr char kAloneVariable[] = "QUOR_TEST_ALONE";
// Longer than any one test takes; a child still running then has hung.
constexpr std::chrono::minutes kAloneLimit{10};

std::atomic<int> gTestsStarted{0};
bool gAlone = false;

class TestEvents : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { ++gTestsStarted; }
  // The parent reads the outcome from the line channel: an exit status of 0
  // alone could also mean that the filter selected nothing.
  void OnTestEnd(const testing::TestInfo& info) override {
    LogCapture::instance().endTest();
    if (!gAlone) return;
    const testing::TestResult& result = *info.result();
    ChildSay(result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed");
  }
};

std::string CurrentTestName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace

FreshRun RunInFreshProcess(std::string& detail) {
  if (gTestsStarted.load() <= 1) return FreshRun::Here;
  const std::string name = CurrentTestName();
  // On Windows the new process shares this one's configuration file (the
  // Wine prefix's) and makes it new: it is put back afterwards.
  const std::optional<std::string> config = ReadConfigBytes();
  std::optional<std::string> outcome;
  int status = -1;
  {
    ChildProcess child(ChildProcess::Variables{{std::string(kAloneVariable) + "=" + name}});
    outcome = child.readLine(kAloneLimit);
    status = child.wait(outcome ? std::chrono::milliseconds(kAloneLimit) : std::chrono::milliseconds(0));
  }
  RestoreConfigBytes(config);
  const std::string where = name + " ran alone in a new process (its output is on standard error)";
  if (status == 0 && outcome == "passed") {
    std::fprintf(stderr, "%s: passed\n", name.c_str());
    return FreshRun::Passed;
  }
  if (status == 0 && outcome == "skipped") {
    detail = where + " and was skipped";
    return FreshRun::Skipped;
  }
  detail = where + ": " + (outcome ? *outcome : std::string("no outcome")) + ", exit status " + std::to_string(status);
  return FreshRun::Failed;
}

void detail::InstallTestEvents() { testing::UnitTest::GetInstance()->listeners().Append(new TestEvents); }

bool detail::EnterFreshProcess() {
  const char* name = std::getenv(kAloneVariable);
  if (!name || !*name) return false;
  GTEST_FLAG_SET(filter, name);
  // What this process starts itself shares its drive and collector again.
  SetEnv(kAloneVariable, "");
  SetEnv("QUOR_DRIVE_C", "");
  SetEnv("QUOR_TEST_LOG_PORT", "");
  std::fflush(stdout);
#if defined(_WIN32)
  _dup2(2, 1);
#else
  dup2(2, 1);
#endif
  gAlone = true;
  return true;
}

}  // namespace QuorTest
