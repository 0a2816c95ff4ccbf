/*
 * Runs the programs of one test on two distinct ports that are passed on through the configuration
 * file. The constructor picks the ports and writes the file. startCompositor may still move its
 * port and write the file again, so it belongs before anything that reads the port from there. The
 * runtime either runs as an installed service, found through its pid file, or is started directly
 * and handed to the caller.
 */
#include "tests/e2e/QuorSystem.h"

#include <signal.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/TestEnvironment.h"

namespace QuorTest {

namespace {
std::filesystem::path ServiceFile(const char* suffix) {
  return DriveC() / "Windows" / "services" / (std::string("QuorRuntime") + suffix);
}
}  // namespace

// Two calls to FreePort can return the same number, so the runtime's is drawn again until they
// differ; only then is the file written.
QuorSystem::QuorSystem(const std::string& extra)
    : compositorPort_(FreePort()), runtimePort_(FreePort()), extra_(extra) {
  while (runtimePort_ == compositorPort_) runtimePort_ = FreePort();
  writeConfig();
}

// Reads the current ports and the stored extra lines, so a later call after a port change keeps
// the test's own settings.
void QuorSystem::writeConfig() {
  WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(compositorPort_) + "\n" +
              "RUNTIME_IPC_PORT=" + std::to_string(runtimePort_) + "\n" +
              "AUTOSTART_SERVICE=true\nRUNTIME_SERVICE_NAME=QuorRuntime\n" + extra_);
}

QuorSystem::~QuorSystem() {
  if (!installed_) return;
  RunningProgram uninstall(Program("quor-runtime"), {"--uninstall", "QuorRuntime"});
  uninstall.wait(std::chrono::seconds(10));
  // If the pid file still names a live process after the uninstall, that process is killed
  // outright.
  if (auto pid = runtimePid()) kill(*pid, SIGKILL);
}

std::filesystem::path QuorSystem::Program(const std::string& name) { return BuildDir() / "bin" / name; }

int QuorSystem::installRuntime(const std::vector<std::string>& options) {
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--install", "QuorRuntime"});
  RunningProgram install(Program("quor-runtime"), args);
  int status = install.wait(std::chrono::seconds(10));
  installed_ = status == 0;
  // The empty suffix serves only to reach the services directory, which is the parent of every
  // service file.
  if (installed_) services_.push_back(StartedServices::ServicesIn(ServiceFile("").parent_path()));
  return status;
}

std::optional<int> QuorSystem::runtimePid() const {
  std::ifstream in(ServiceFile(".pid"));
  int pid = 0;
  if (!(in >> pid) || pid <= 0) return std::nullopt;
  // Signal 0 delivers nothing and only tests whether the pid exists; a zombie still passes, hence
  // the check below.
  if (kill(pid, 0) != 0) return std::nullopt;
  // A zombie is no running service.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The program name stands in parentheses and may itself hold spaces or parentheses, so the last
  // one is sought. The state letter follows two characters on: in "12 (a b) S 1" the parenthesis
  // is at 7 and S at 9.
  size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z') return std::nullopt;
  return pid;
}

std::unique_ptr<RunningProgram> QuorSystem::startCompositor(const std::vector<std::string>& extra) {
  std::string output;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<std::string> args{"--port", std::to_string(compositorPort_), "--width", std::to_string(kEyeWidth),
                                  "--height", std::to_string(kEyeHeight), "--stats-interval", "0.5"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto compositor = std::make_unique<RunningProgram>(Program("quor-compositor"), args);
    const std::string listening = "listening on tcp://127.0.0.1:" + std::to_string(compositorPort_);
    if (compositor->waitForLine([&](const std::string& line) { return line.find(listening) != std::string::npos; },
                                std::chrono::seconds(30))) {
      compositorStarted_ = true;
      return compositor;
    }
    compositor->wait(std::chrono::seconds(10));
    // Gathers the output of every failed attempt for the exception.
    output += compositor->output();
    // After one successful start, running clients may hold this port, so a failed restart gives up
    // instead of moving.
    if (compositorStarted_) break;
    compositorPort_ = FreePort();
    while (compositorPort_ == runtimePort_) compositorPort_ = FreePort();
    // Programs started from now on must find the new port in the file.
    writeConfig();
  }
  throw std::runtime_error("quor-compositor did not start:\n" + output);
}

std::unique_ptr<RunningProgram> QuorSystem::startRuntime(const std::vector<std::string>& options) {
  std::vector<std::string> args{"--port", std::to_string(runtimePort_)};
  args.insert(args.end(), options.begin(), options.end());
  auto runtime = std::make_unique<RunningProgram>(Program("quor-runtime"), args);
  // Recorded before the wait, so a runtime that never gets to listen is covered too.
  services_.push_back(StartedServices::Process(runtime->pid()));
  const std::string listening = "listening on tcp://127.0.0.1:" + std::to_string(runtimePort_);
  if (runtime->waitForLine([&](const std::string& line) { return line.find(listening) != std::string::npos; },
                           std::chrono::seconds(30))) {
    return runtime;
  }
  runtime->wait(std::chrono::seconds(10));
  throw std::runtime_error("quor-runtime did not start:\n" + runtime->output());
}

std::unique_ptr<RunningProgram> QuorSystem::startHost(const std::vector<std::string>& args) {
  std::vector<std::string> all{"--plugin", (BuildDir() / "lib" / "libQuorUnityFuncs.so").string()};
  all.insert(all.end(), args.begin(), args.end());
  return std::make_unique<RunningProgram>(Program("quor-host"), all);
}

bool HostReadyLine(const std::string& line, const std::string& state) {
  const std::string tail = "compositor ready: " + state;
  // Compares the end of the line, so "no" does not match a line ending in "compositor ready: no
  // client".
  return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace QuorTest
