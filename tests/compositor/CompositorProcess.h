// quor-compositor started by a test, as a user starts it: by path, with
// arguments, in the test's environment (its C: drive and configuration). What
// it prints (all of it on stderr) goes to a file the test can search.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace QuorTest {

class CompositorProcess {
 public:
  // Throws std::runtime_error if the program cannot be started.
  explicit CompositorProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  // A program still running is killed (SIGKILL) and reaped.
  ~CompositorProcess();
  CompositorProcess(const CompositorProcess&) = delete;
  CompositorProcess& operator=(const CompositorProcess&) = delete;

  // Everything printed so far.
  std::string output() const;
  // Waits until the output contains `text` `times` times.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout, int times = 1) const;
  int count(const std::string& text) const;
  void signal(int number);
  // The exit status, 128 + the signal for a killed program, or -1 when it
  // did not end in time (it is then killed).
  int wait(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }

  static std::string Program();

 private:
  pid_t pid_ = -1;
  std::string outFile_;
  bool reaped_ = false;
  int status_ = -1;
};

}  // namespace QuorTest
