// The real quor-log-collector process, fed by a PUSH socket.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zmq.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/logging/LogRecord.h"
#include "tests/support/TestEnvironment.h"

// Runs the collector program as a child that inherits this environment, sends it frames over
// ZeroMQ, and compares its output and exit status with fixed text. Each pushing test first reads
// the "listening" line from standard error, so the port is bound before any frame is sent. It then
// reads the printed lines, stops the child with a signal and waits for its exit. Line reads and
// the final read of standard error share a buffer, so text that arrived early is not lost between
// them.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Quor::LogLevel;
using Quor::LogRecord;

// A child process with its standard output and error read through pipes.
class Collector {
 public:
  explicit Collector(const std::vector<std::string>& args) {
    const std::string program = (QuorTest::BuildDir() / "bin" / "quor-log-collector").string();
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // The pointers refer to the strings in program and args, which outlive the spawn call. The
    // list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copies of the write ends. While one stayed open, reading would
    // never reach the end of the pipe and restOfStderr() would block after the child's exit.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (rc != 0) throw std::runtime_error("cannot start " + program);
  }
  ~Collector() {
    // A child that was already waited for has pid_ -1, and kill(-1, ...) would address every
    // process this user may signal. Otherwise the child is killed and then reaped, so that no
    // zombie is left.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }

  std::optional<std::string> stdoutLine(std::chrono::milliseconds timeout = 10s) { return line(out_, outBuffer_, timeout); }
  std::optional<std::string> stderrLine(std::chrono::milliseconds timeout = 10s) { return line(err_, errBuffer_, timeout); }

  // Everything still to come on standard error, up to its end.
  std::string restOfStderr() {
    // Starts with what earlier line reads left over, then reads without a time limit until the
    // child's end of the pipe closes. Call it once the child has exited.
    std::string rest = errBuffer_;
    errBuffer_.clear();
    char chunk[4096];
    ssize_t n;
    while ((n = read(err_, chunk, sizeof chunk)) > 0) rest.append(chunk, static_cast<size_t>(n));
    return rest;
  }

  // The exit status, or -1 when the process did not end normally in time.
  int waitForExit(std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // WNOHANG makes this a poll, repeated about every 10 ms, so that a hanging child costs the
      // time-out and not the whole run.
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        // Once reaped, the process id may be reused by the system, so it must not be signalled
        // again.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  // Valid only before waitForExit() has reaped the child, since pid_ is -1 afterwards.
  void signal(int number) { kill(pid_, number); }

 private:
  // Returns the next line without its newline. One read may bring several lines: from "a\nb" it
  // returns "a" and leaves "b" in the buffer for the next call. Time-out, end of output and read
  // errors all give nullopt, and an unfinished line stays buffered.
  static std::optional<std::string> line(int fd, std::string& buffer, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (size_t end = buffer.find('\n'); end != std::string::npos) {
        std::string out = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        return out;
      }
      // Measured against a fixed deadline, so output trickling in without a newline cannot extend
      // the wait.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return std::nullopt;
      pollfd item{fd, POLLIN, 0};
      if (poll(&item, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string outBuffer_, errBuffer_;
};

// Pushes raw frames to the collector, from a context of the test's own.
class Pusher {
 public:
  explicit Pusher(int port) : context_(zmq_ctx_new()), socket_(zmq_socket(context_, ZMQ_PUSH)) {
    // Lets zmq_ctx_term wait up to 2 s for frames still queued, then drop them, so the destructor
    // cannot hang on a collector that has gone.
    int linger = 2000;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    zmq_connect(socket_, ("tcp://127.0.0.1:" + std::to_string(port)).c_str());
  }
  ~Pusher() {
    zmq_close(socket_);
    zmq_ctx_term(context_);
  }
  // A failed ASSERT here leaves only push(); the calling test goes on.
  void push(const std::string& frame) { ASSERT_EQ(zmq_send(socket_, frame.data(), frame.size(), 0), static_cast<int>(frame.size())); }

 private:
  void* context_;
  void* socket_;
};

const uint64_t kTime = 1700000000123456;  // 2023-11-14T22:13:20.123456Z

TEST(CollectorProgramTest, PrintsRecordsAndReportsMalformedOnesWithoutStopping) {
  const int port = QuorTest::FreePort();
  Collector collector({"--port", std::to_string(port)});
  auto listening = collector.stderrLine();
  ASSERT_TRUE(listening.has_value());
  EXPECT_EQ(*listening, "quor-log-collector: listening on tcp://127.0.0.1:" + std::to_string(port));

  Pusher pusher(port);
  const std::string tag = LogRecord::Tag("C:\\Games\\my_game.exe");
  pusher.push(LogRecord::Encode(LogLevel::Warning, tag, kTime, "low on memory"));
  // The first character is taken as the format version, so 'g' is refused. The control byte must
  // come out as the visible text \x01.
  pusher.push("garbage\x01");
  pusher.push(LogRecord::Encode(LogLevel::Debug, tag, kTime + 1, "still here"));

  // Level names are padded to seven characters, so "Debug" gets two extra spaces and lines up with
  // "Warning".
  EXPECT_EQ(collector.stdoutLine(), "2023-11-14T22:13:20.123456Z Warning C:\\Games\\my_game.exe: low on memory");
  EXPECT_EQ(collector.stdoutLine(), "malformed record: unknown format version 'g': garbage\\x01");
  EXPECT_EQ(collector.stdoutLine(), "2023-11-14T22:13:20.123457Z Debug   C:\\Games\\my_game.exe: still here");

  // Sent only after all three lines were read, so the final count is certain. It includes the
  // malformed record: 3 in total, 1 of them malformed.
  collector.signal(SIGTERM);
  EXPECT_EQ(collector.waitForExit(), 0);
  EXPECT_EQ(collector.restOfStderr(), "quor-log-collector: stopped after 3 records (1 malformed)\n");
}

TEST(CollectorProgramTest, JsonLinesOnThePortOfTheConfigurationFile) {
  const int port = QuorTest::FreePort();
  QuorTest::WriteConfig("LOG_SEND_PORT=" + std::to_string(port) + "\n", false);
  // No --port is given, so the port can only come from the configuration file written above.
  Collector collector({"--json"});
  ASSERT_EQ(collector.stderrLine(), "quor-log-collector: listening on tcp://127.0.0.1:" + std::to_string(port));

  Pusher pusher(port);
  pusher.push(LogRecord::Encode(LogLevel::Error, LogRecord::Tag("/opt/app"), kTime, "say \"hi\"\n"));
  // This frame passes the version check that stops "garbage" and fails later, on its missing text
  // field.
  pusher.push("1_e/x_tB");
  // The quotes and the newline inside the text must be escaped, or the object would not stay on
  // one line.
  EXPECT_EQ(collector.stdoutLine(),
            "{\"time\":\"2023-11-14T22:13:20.123456Z\",\"micros\":1700000000123456,\"level\":\"Error\","
            "\"exe\":\"/opt/app\",\"text\":\"say \\\"hi\\\"\\n\"}");
  EXPECT_EQ(collector.stdoutLine(), "{\"error\":\"malformed record: no text field\",\"raw\":\"1_e/x_tB\"}");

  collector.signal(SIGINT);
  EXPECT_EQ(collector.waitForExit(), 0);
}

TEST(CollectorProgramTest, CommandLineErrorsAndHelp) {
  {
    Collector collector({"--port", "none"});
    EXPECT_EQ(collector.waitForExit(), 2);
    EXPECT_EQ(collector.restOfStderr(),
              "quor-log-collector: invalid port 'none' (expected 1 to 65535)\n"
              "Try 'quor-log-collector --help'.\n");
  }
  {
    Collector collector({"--help"});
    auto first = collector.stdoutLine();
    EXPECT_EQ(collector.waitForExit(), 0);
    EXPECT_EQ(first, "usage: quor-log-collector [--host HOST] [--port PORT] [--json]");
  }
  {
    // A port that is taken: a clear error, not a hang.
    const int port = QuorTest::FreePort();
    Collector first({"--port", std::to_string(port)});
    // The first collector must hold the port before the second starts, or the second could win it.
    // The failed bind exits with 1, while a bad command line exits with 2.
    ASSERT_TRUE(first.stderrLine().has_value());
    Collector second({"--port", std::to_string(port)});
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_EQ(second.restOfStderr(), "quor-log-collector: cannot listen on tcp://127.0.0.1:" + std::to_string(port) +
                                         ": Address already in use\n");
  }
}

}  // namespace
