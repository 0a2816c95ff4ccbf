// The pieces of tests/support that let a program's tests run one after
// another in one process: the log capture's cut at each test's start, and
// the fresh process a first-use test gets.
#include <gtest/gtest.h>
#include <zmq.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/FreshProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using QuorTest::LogCapture;
using namespace std::chrono_literals;

// Tests of this file started in this process so far.
int gStartedHere = 0;

class Harness : public testing::Test {
 protected:
  Harness() { ++gStartedHere; }
};

TEST_F(Harness, RecordTimesAreRead) {
  struct Case {
    std::string raw;
    int64_t micros;
  };
  const std::vector<Case> cases = {
      {"1_lW_e/x_tB_Mone", 1},
      {"1_e/x_tBA_Msixty-four", 64},
      {"1_e/x_t_Mzero", 0},
      {"1_eC:\\\\a\\_tB\\\\b_tBAA_Man escaped _t in the tag", 4096},
      {"1_e/x_Mno time field", -1},
      {"1_e/x_tB*_Mnot a digit", -1},
      {"1_e/x_tP//////////_Mbeyond a signed count", -1},
      {"not a record", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(QuorTest::ParseLogRecord(c.raw).micros, c.micros) << c.raw;
}

// Records stamped before the previous test ended are that test's, sent late
// or never collected; records without a time are kept.
TEST_F(Harness, CaptureKeepsOnlyTheRunningTestsRecords) {
  // As the end of an earlier test does (run alone, this is the first).
  LogCapture::instance().endTest();
  void* context = zmq_ctx_new();
  void* push = zmq_socket(context, ZMQ_PUSH);
  int linger = 0;
  zmq_setsockopt(push, ZMQ_LINGER, &linger, sizeof linger);
  ASSERT_EQ(zmq_connect(push, ("tcp://127.0.0.1:" + std::to_string(QuorTest::LogPort())).c_str()), 0);
  const auto send = [&](const std::string& record) { zmq_send(push, record.data(), record.size(), 0); };
  const int64_t now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string digits;
  for (int64_t v = now; v > 0; v >>= 6) {
    digits.insert(digits.begin(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[v & 63]);
  }
  send("1_lW_e/x_tBA_Mearlier test");
  send("1_lW_e/x_t" + digits + "_Mthis test");
  send("garbage without a time");
  const auto records = LogCapture::instance().collectUntil("this test");
  std::vector<std::string> seen;
  for (const auto& record : records) seen.push_back(record.text.empty() ? record.raw : record.text);
  EXPECT_EQ(seen, (std::vector<std::string>{"this test", "garbage without a time"}));
  zmq_close(push);
  zmq_ctx_term(context);
}

// Declared after the tests above, so that a whole run reaches it with two
// tests started already: it must then run in a process of its own.
TEST_F(Harness, AFirstUseTestIsTheFirstOfItsProcess) {
  QUOR_TEST_IN_FRESH_PROCESS();
  EXPECT_EQ(gStartedHere, 1);
}

}  // namespace
