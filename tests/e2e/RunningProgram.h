// One of the system's programs, started by a test as a user would start it:
// by path, with arguments, in the test's environment (its C: drive and
// configuration). What it writes to stdout and stderr is read line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QuorTest {

class RunningProgram {
 public:
  // Throws std::runtime_error if the program cannot be started.
  RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& args);
  // A program still running gets SIGTERM, and SIGKILL if it has not ended
  // 10 s later; then it is reaped.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Reads lines until one satisfies `match`, or the time runs out (nullopt).
  std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& match,
                                         std::chrono::milliseconds timeout);
  // Reads what the program has written so far and offers none of it to
  // later waits.
  void skipPending();
  // Reads what the program has written so far, for later waits: a program
  // whose output nobody reads blocks once its pipe is full.
  void readPending();
  // Waits as waitForLine does while reading `other`'s output all along.
  std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& match,
                                         std::chrono::milliseconds timeout, RunningProgram& other);
  // Every line read so far.
  const std::vector<std::string>& lines() const { return lines_; }
  // Lines still unread are read until the program closes its stdout or the
  // time runs out.
  void drain(std::chrono::milliseconds timeout);

  void signal(int number);
  // The exit status, 128 + the signal for a killed program, or -1 when it
  // did not end in time (it is then killed).
  int wait(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }
  // Every line read so far, as one text.
  std::string output() const;

 private:
  bool readSome(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::vector<std::string> lines_;
  size_t matched_ = 0;  // lines before this index were already offered to a match
  bool reaped_ = false;
  int status_ = -1;
};

}  // namespace QuorTest
