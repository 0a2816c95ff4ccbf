// The system's programs run together for one test: ports of their own in
// the test's configuration file, the runtime installed as a service on the
// test's C: drive, the compositor and the host started as real processes.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/RunningProgram.h"
#include "tests/support/StartedServices.h"

namespace QuorTest {

class QuorSystem {
 public:
  // Writes the configuration: free ports for the compositor and the
  // runtime, the service to start, the test's log collector, and `extra`
  // lines.
  explicit QuorSystem(const std::string& extra = "");
  // Stops and uninstalls the runtime service if it was installed; the
  // programs still running are killed.
  ~QuorSystem();
  QuorSystem(const QuorSystem&) = delete;
  QuorSystem& operator=(const QuorSystem&) = delete;

  static std::filesystem::path Program(const std::string& name);

  // quor-runtime installed as the service QuorRuntime (not started: the
  // plug-in starts it), with `options` (its fault options). Returns the
  // install's exit status.
  int installRuntime(const std::vector<std::string>& options = {});
  // quor-runtime started directly on this system's port with `options`, as
  // a restarted service; returns once it listens. Throws
  // std::runtime_error if it cannot start.
  std::unique_ptr<RunningProgram> startRuntime(const std::vector<std::string>& options = {});
  // The pid of the running service, if it runs.
  std::optional<int> runtimePid() const;

  // quor-compositor on this system's port with small eyes, its statistics
  // every half second, and `extra` arguments; returns once it listens. The
  // first start moves to another port when the chosen one was taken in the
  // meantime (tests run in parallel); a later start keeps the port, as a
  // restarted compositor must. Throws std::runtime_error if it cannot start.
  std::unique_ptr<RunningProgram> startCompositor(const std::vector<std::string>& extra = {});
  // quor-host with the built plug-in and `args`.
  std::unique_ptr<RunningProgram> startHost(const std::vector<std::string>& args);

  int compositorPort() const { return compositorPort_; }
  int runtimePort() const { return runtimePort_; }
  static constexpr int kEyeWidth = 320;
  static constexpr int kEyeHeight = 360;

 private:
  void writeConfig();

  int compositorPort_;
  int runtimePort_;
  std::string extra_;
  bool installed_ = false;
  bool compositorStarted_ = false;
  // The runtimes this system started or installed, for a test killed before
  // its destructor could stop them.
  std::vector<StartedServices> services_;
};

// Whether a line of the host says its compositor readiness became `state`
// ("yes", "no" or "no client").
bool HostReadyLine(const std::string& line, const std::string& state);

}  // namespace QuorTest
