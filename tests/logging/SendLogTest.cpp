// SendLog against a real collector: the PULL socket that the test
// environment binds on the configured LOG_SEND_PORT.
#include <gtest/gtest.h>
#include <pthread.h>
#include <zmq.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/logging/LogStream.h"
#include "common/platform/Paths.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::LogLevel;
using Quor::LogStream;
using Quor::SendLog;
using QuorTest::CapturedLog;
using QuorTest::LogCapture;

const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string ExpectedTag() {
  std::string tag = "_e";
  for (char c : Quor::ExePath(true)) {
    if (c == '_' || c == '\\') tag += '\\';
    tag += c;
  }
  return tag;
}

// Checks one record against prefix + "_t" + time + "_M" + text and returns
// its time in microseconds.
uint64_t ExpectRecord(const CapturedLog& record, const std::string& prefix, const std::string& text) {
  const std::string& raw = record.raw;
  EXPECT_EQ(raw.substr(0, prefix.size() + 2), prefix + "_t") << raw;
  size_t textMark = raw.find("_M", prefix.size() + 2);
  EXPECT_NE(textMark, std::string::npos) << raw;
  if (textMark == std::string::npos) return 0;
  EXPECT_EQ(raw.substr(textMark + 2), text);
  uint64_t micros = 0;
  for (char c : raw.substr(prefix.size() + 2, textMark - prefix.size() - 2)) {
    size_t digit = kDigits.find(c);
    EXPECT_NE(digit, std::string::npos) << raw;
    micros = micros * 64 + digit;
  }
  return micros;
}

// Everything received, without the configuration store's load report,
// which a thread of its own logs at some moment after the first lookup.
// Each test runs in a fresh process, where the records come after the
// logger's connection, which a loaded machine can take longer than the quiet
// time to make: given the text of the last record a test sent, waits a while
// for it (the socket delivers in order).
std::vector<CapturedLog> Received(const std::string& last = {}) {
  std::vector<CapturedLog> out;
  for (auto& record : last.empty() ? LogCapture::instance().collect() : LogCapture::instance().collectUntil(last)) {
    if (record.text.find("config at ") == std::string::npos) out.push_back(std::move(record));
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Fails at once, ending the process, when fn blocks for longer than limit.
template <class Fn>
void ReturnsWithin(std::chrono::seconds limit, Fn fn) {
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(fn));
  auto done = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (done.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "logging blocked for %lld s\n", static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  done.get();
}

TEST(SendLogTest, RecordsReachTheCollectorByteForByte) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const uint64_t before = NowMicros();
  SendLog(LogLevel::Warning, "warn_x\\y _M");
  LogStream(LogLevel::Error, "error ") << 42;
  SendLog(LogLevel::Debug, "debug");
  SendLog(LogLevel::Warning, "");
  { LogStream empty(LogLevel::Error); }
  const uint64_t after = NowMicros();

  const std::string tag = ExpectedTag();
  auto records = Received("debug");
  ASSERT_EQ(records.size(), 4u);
  std::vector<uint64_t> times = {
      ExpectRecord(records[0], "1" + tag, "New log client 0.17.0 " + Quor::ExePath(true)),
      ExpectRecord(records[1], "1_lW" + tag, "warn_x\\y _M"),
      ExpectRecord(records[2], "1_lE" + tag, "error 42"),
      ExpectRecord(records[3], "1" + tag, "debug"),
  };
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_GE(times[i], before) << i;
    EXPECT_LE(times[i], after) << i;
    if (i > 0) {
      EXPECT_GE(times[i], times[i - 1]) << i;
    }
  }
}

TEST(SendLogTest, ConsoleCopiesWhenSwitchedOn) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("LOG_WRITE_TO_STDOUT=true\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SendLog(LogLevel::Error, "console error");
  SendLog(LogLevel::Warning, "console warning");
  SendLog(LogLevel::Debug, "console debug");
  SendLog(static_cast<LogLevel>(5), "level five");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_NE(out.find("New log client 0.17.0 "), std::string::npos) << out;
  EXPECT_NE(out.find("console debug\n"), std::string::npos) << out;
  EXPECT_NE(err.find("console error\n"), std::string::npos) << err;
  EXPECT_NE(err.find("console warning\n"), std::string::npos) << err;
  EXPECT_EQ(out.find("console error"), std::string::npos) << out;
  EXPECT_EQ(err.find("console debug"), std::string::npos) << err;
  // Out of range: as far as the console, never on the wire.
  EXPECT_NE(out.find("level five\n"), std::string::npos) << out;

  int warnings = 0, errors = 0, debugs = 0;
  for (const auto& record : Received("console debug")) {
    EXPECT_EQ(record.text.find("level five"), std::string::npos);
    warnings += record.text == "console warning" && record.level == 'W';
    errors += record.text == "console error" && record.level == 'E';
    debugs += record.text == "console debug" && record.level == 'D';
  }
  EXPECT_EQ(warnings + errors + debugs, 3);
}

TEST(SendLogTest, SideLevelsGoOnlyToTheirFilesBesideTheExecutable) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const std::string perfPath = Quor::ExePath(true) + ".Perf.Log";
  const std::string researchPath = Quor::ExePath(true) + ".Research.Log";
  { std::ofstream(perfPath, std::ios::binary) << "left over from an earlier run\n"; }
  // Even with the console switched on.
  QuorTest::WriteConfig("LOG_WRITE_TO_STDOUT=true\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SendLog(LogLevel::Perf, "frame 1 took_3 ms");
  SendLog(LogLevel::Research, "gaze 0.5\\0.5");
  SendLog(LogLevel::Perf, "");
  LogStream(LogLevel::Perf, "frame ") << 2;
  const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

  EXPECT_EQ(ReadFile(perfPath), "frame 1 took_3 ms\nframe 2\n");
  EXPECT_EQ(ReadFile(researchPath), "gaze 0.5\\0.5\n");
  EXPECT_EQ(console.find("frame"), std::string::npos) << console;
  EXPECT_EQ(console.find("gaze"), std::string::npos) << console;
  for (const auto& record : Received()) {
    EXPECT_EQ(record.text.find("frame"), std::string::npos) << record.raw;
    EXPECT_EQ(record.text.find("gaze"), std::string::npos) << record.raw;
  }
}

TEST(SendLogTest, ConcurrentRecordsArriveWholeAndOnce) {
  QUOR_TEST_IN_FRESH_PROCESS();
  constexpr int kThreads = 4, kEach = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      pthread_setname_np(pthread_self(), "LogWriter");
      for (int i = 0; i < kEach; ++i) LogStream(LogLevel::Warning, "thread ") << t << " line " << i;
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<int> seen(kThreads * kEach, 0);
  const std::string prefix = "1_lW" + ExpectedTag() + "_t";
  for (const auto& record : Received("thread ")) {
    if (record.text.rfind("thread ", 0) != 0) continue;
    EXPECT_EQ(record.raw.substr(0, prefix.size()), prefix);
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(record.text.c_str(), "thread %d line %d", &t, &i), 2) << record.text;
    ++seen.at(t * kEach + i);
  }
  for (size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k], 1) << k;
}

// Each thread carries the clock on its own: its records still arrive in the
// order it sent them, stamped in that order and within the span they were
// sent in.
TEST(SendLogTest, EachThreadsRecordsArriveInItsOrderWithTheirTimes) {
  QUOR_TEST_IN_FRESH_PROCESS();
  // Fewer records in all than the socket queues (1000): the collector reads
  // only once the threads have ended, and on a loaded machine the library's
  // I/O thread may not have moved any of them on by then, so a full queue
  // would drop the rest, as it must. Bursts of 50 with pauses past the
  // clock's 1 ms window between them.
  constexpr int kThreads = 4, kEach = 200, kBurst = 50;
  SendLog(LogLevel::Debug, "logger made");
  const uint64_t before = NowMicros();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      pthread_setname_np(pthread_self(), "LogWriter");
      for (int i = 0; i < kEach; ++i) {
        LogStream(LogLevel::Warning, "ordered ") << t << " " << i;
        if (i % kBurst == kBurst - 1) std::this_thread::sleep_for(2ms);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const uint64_t after = NowMicros();
  std::vector<int> next(kThreads, 0);
  std::vector<int64_t> lastTime(kThreads, 0);
  for (const auto& record : Received("ordered ")) {
    int t = -1, i = -1;
    if (std::sscanf(record.text.c_str(), "ordered %d %d", &t, &i) != 2) continue;
    ASSERT_TRUE(t >= 0 && t < kThreads) << record.raw;
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
    EXPECT_GE(record.micros, lastTime[t]) << record.raw;
    EXPECT_GE(record.micros, static_cast<int64_t>(before)) << record.raw;
    EXPECT_LE(record.micros, static_cast<int64_t>(after)) << record.raw;
    lastTime[t] = record.micros;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEach) << "thread " << t;
}

TEST(SendLogTest, WithoutACollectorLoggingNeitherBlocksNorThrows) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const int port = QuorTest::FreePort();
  QuorTest::WriteConfig("LOG_SEND_PORT=" + std::to_string(port) + "\n", false);
  // Far more than the socket queues while nobody listens.
  ReturnsWithin(60s, [] {
    for (int i = 0; i < 5000; ++i) LogStream(LogLevel::Warning, "unheard ") << i;
  });

  // A collector that turns up later receives what is logged from then on.
  void* context = zmq_ctx_new();
  void* pull = zmq_socket(context, ZMQ_PULL);
  int linger = 0;
  zmq_setsockopt(pull, ZMQ_LINGER, &linger, sizeof linger);
  ASSERT_EQ(zmq_bind(pull, ("tcp://127.0.0.1:" + std::to_string(port)).c_str()), 0);
  bool heard = false;
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!heard && std::chrono::steady_clock::now() < deadline) {
    SendLog(LogLevel::Warning, "heard");
    zmq_pollitem_t item{pull, 0, ZMQ_POLLIN, 0};
    while (!heard && zmq_poll(&item, 1, 100) > 0) {
      char buffer[512];
      int size = zmq_recv(pull, buffer, sizeof buffer, 0);
      if (size > 0) {
        auto record = QuorTest::ParseLogRecord(std::string(buffer, std::min<size_t>(size, sizeof buffer)));
        heard = record.text == "heard";
      }
    }
  }
  EXPECT_TRUE(heard);
  zmq_close(pull);
  zmq_ctx_term(context);
}

TEST(SendLogTest, UnusableCollectorAddressLosesOnlyThatMessage) {
  QUOR_TEST_IN_FRESH_PROCESS();
  QuorTest::WriteConfig("LOG_SEND_HOST=not a host!\n");
  SendLog(LogLevel::Warning, "lost while the address is bad");
  EXPECT_EQ(LogCapture::instance().count("lost while"), 0);

  // The next message tries again: once the configuration store has re-read
  // the file (it does so at most every 3 s), it reaches the collector.
  QuorTest::WriteConfig("");
  std::this_thread::sleep_for(3200ms);
  SendLog(LogLevel::Warning, "after the fix");
  auto records = Received("after the fix");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, "New log client 0.17.0 " + Quor::ExePath(true));
  EXPECT_EQ(records[1].text, "after the fix");
  EXPECT_EQ(records[1].level, 'W');
}

TEST(SendLogTest, ProblemsReportedWhileTheLoggerIsCreatedFollowTheGreeting) {
  QUOR_TEST_IN_FRESH_PROCESS();
  // Reading this value logs an error from inside the Logger's creation.
  QuorTest::WriteConfig("LOG_WRITE_TO_STDOUT=yes\n");
  ReturnsWithin(30s, [] { SendLog(LogLevel::Warning, "first message"); });
  auto records = Received("first message");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "New log client 0.17.0 " + Quor::ExePath(true));
  EXPECT_EQ(records[1].level, 'E');
  EXPECT_EQ(records[1].text,
            "Error processing config value: LOG_WRITE_TO_STDOUT from nsuserdefaults: invalid bool value yes");
  EXPECT_EQ(records[2].text, "first message");
}

// Logs from a static destructor that runs after the Logger's teardown.
struct LogsAtExit {
  ~LogsAtExit() {
    SendLog(LogLevel::Warning, "abc");
    SendLog(LogLevel::Error, "");
    LogStream(LogLevel::Error, "error at exit ") << 7;
  }
};

TEST(SendLogDeathTest, AfterTeardownMessagesGoToStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Constructed before the Logger, so destroyed after it.
        static LogsAtExit atExit;
        SendLog(LogLevel::Debug, "creates the logger");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "Not sending log: 1 abc\nNot sending log: 0 error at exit 7\n");
}

}  // namespace
