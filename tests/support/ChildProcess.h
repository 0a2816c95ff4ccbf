// Running a second real process in a test: the test program itself, started
// again to run one registered child body instead of the tests.
//
//   QUOR_TEST_CHILD(OpenAndSignal) {            // in the test file
//     ... real work in the second process ...
//     QuorTest::ChildSay("ready");
//     return 0;                                  // the child's exit status
//   }
//   QuorTest::ChildProcess child("OpenAndSignal", {"name-of-object"});
//   EXPECT_EQ(child.readLine(5s), "ready");
//   EXPECT_EQ(child.wait(5s), 0);
//
// The child inherits the environment (so QUOR_DRIVE_C and QUOR_TEST_LOG_PORT:
// the same C: drive and log collector as the parent) and has a line channel
// each way to the parent. Its stdout is discarded, its stderr kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QuorTest {

using ChildBody = int (*)(const std::vector<std::string>& args);

// Registers a child body; QUOR_TEST_CHILD does it at static initialisation.
bool RegisterChild(const char* name, ChildBody body);

#define QUOR_TEST_CHILD(name)                                                                       \
  static int QuorTestChild_##name(const std::vector<std::string>& args);                            \
  [[maybe_unused]] static const bool kQuorTestChildRegistered_##name =                              \
      ::QuorTest::RegisterChild(#name, &QuorTestChild_##name);                                       \
  static int QuorTestChild_##name([[maybe_unused]] const std::vector<std::string>& args)

namespace detail {
// The system's handles of one child (its process and the parent's ends of
// the two channels), defined by the part of the support for each OS.
struct ChildHandles;
// Closes the handles; the child has ended (or been killed) by then.
struct ChildHandlesClose {
  void operator()(ChildHandles* handles) const noexcept;
};
}  // namespace detail

class ChildProcess {
 public:
  // Starts the child running the body registered as `name` with `args`.
  // Throws std::runtime_error if the process cannot be started.
  explicit ChildProcess(const std::string& name, const std::vector<std::string>& args = {});

  // Starts the program again with just these environment variables added,
  // running its tests rather than a child body (FreshProcess uses it).
  struct Variables {
    std::vector<std::string> entries;
  };
  explicit ChildProcess(const Variables& variables);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the child sent with ChildSay, or nullopt if none came in time
  // (or the child closed its end).
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  // Sends a line that the child receives with ChildHear.
  void writeLine(const std::string& line);

  // The exit status (0-255 on POSIX, the exit code on Windows), 128 + the
  // signal number for a POSIX child killed by a signal, or -1 when it did not
  // end in time (it is then killed).
  int wait(std::chrono::milliseconds timeout);

  // The system's id of the child process.
  std::int64_t processId() const noexcept;

 private:
  std::unique_ptr<detail::ChildHandles, detail::ChildHandlesClose> handles_;
  std::string buffer_;  // what came from the child after its last whole line
  bool reaped_ = false;
  int status_ = -1;
};

// In a child process: a line to the parent, and the parent's next line.
void ChildSay(const std::string& line);
std::optional<std::string> ChildHear(std::chrono::milliseconds timeout);

}  // namespace QuorTest
