// quor-runtime as a real second process of a test: started on a port, ready
// once it answers, stopped cleanly or killed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/StartedServices.h"

namespace QuorHeadsetTest {

class RuntimeProcess {
 public:
  // Starts the program beside the test programs (bin/quor-runtime) with
  // --port `port` and `extra`, and waits until it answers a request.
  // Throws std::runtime_error when it does not within a few seconds.
  RuntimeProcess(int port, const std::vector<std::string>& extra = {});
  // Kills a runtime that is still running.
  ~RuntimeProcess();
  RuntimeProcess(const RuntimeProcess&) = delete;
  RuntimeProcess& operator=(const RuntimeProcess&) = delete;

  // Asks it to end (SIGTERM; Windows has no such request for a console
  // program, so there it is killed) and returns the exit status, -1 when it
  // did not end in time.
  int stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Ends it at once, as a crash would.
  void kill();

  int port() const noexcept { return port_; }

 public:
  struct Os;  // the system's handle of the process

 private:
  int port_;
  std::unique_ptr<Os> os_;
  QuorTest::StartedServices record_;  // dropped once the destructor has ended the process
};

// One request to the runtime on `port` through a fresh request socket:
// the reply bytes, or an empty string when none came within `timeoutMs`.
std::string RawRequest(int port, const std::string& request, int timeoutMs = 1000);

// Ends the process of the running service `name` at once, as a crash would:
// false when no such process was found.
bool KillServiceProcess(const std::string& name);

// The program's path.
std::string RuntimeProgram();

// Runs the program with `args` to its end: its exit status, -1 when it did
// not end within 10 s.
int RunRuntimeProgram(const std::vector<std::string>& args);

}  // namespace QuorHeadsetTest
