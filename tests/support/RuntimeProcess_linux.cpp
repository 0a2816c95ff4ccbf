/*
 * Starts the runtime with posix_spawn and follows it through waitpid. The constructor spawns it,
 * records the process for a later clean-up and then polls until it answers. stop() and kill()
 * differ in the signal and the waiting time; both end in reap(), which keeps the status so that
 * later calls neither signal nor wait again.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/RuntimeProcess.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace QuorHeadsetTest {

namespace detail {
bool WaitUntilAnswering(int port, std::chrono::milliseconds timeout);
}

struct RuntimeProcess::Os {
  pid_t pid = -1;
  // Once waitpid has collected the child, its pid may be reused, so nothing may be signalled or
  // waited for after this is set.
  bool reaped = false;
  int status = -1;

  // The exit status, or -1 when the process has not ended within `timeout`.
  int reap(std::chrono::milliseconds timeout) {
    if (reaped) return status;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int raw = 0;
      const pid_t done = waitpid(pid, &raw, WNOHANG);
      if (done == pid) {
        reaped = true;
        // Death by a signal is reported as a shell does it: SIGKILL, number 9, gives 137.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status;
      }
      if (done < 0 && errno != EINTR) return -1;
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

RuntimeProcess::RuntimeProcess(int port, const std::vector<std::string>& extra) : port_(port), os_(new Os) {
  std::vector<std::string> words{RuntimeProgram(), "--port", std::to_string(port)};
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // argv points into the strings of words, which must not change until the spawn is done.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (posix_spawn(&os_->pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + words[0]);
  }
  record_ = QuorTest::StartedServices::Process(os_->pid);
  if (!detail::WaitUntilAnswering(port, std::chrono::milliseconds(8000))) {
    // The destructor does not run when the constructor throws, so the child must be ended here.
    kill();
    throw std::runtime_error("quor-runtime does not answer on port " + std::to_string(port));
  }
}

RuntimeProcess::~RuntimeProcess() { kill(); }

int RunRuntimeProgram(const std::vector<std::string>& args) {
  std::vector<std::string> words{RuntimeProgram()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  RuntimeProcess::Os process;
  if (posix_spawn(&process.pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  const int status = process.reap(std::chrono::milliseconds(10000));
  // Os does not end its process when it goes out of scope, so one that overran is killed here.
  if (status < 0) ::kill(process.pid, SIGKILL);
  return status;
}

int RuntimeProcess::stop(std::chrono::milliseconds timeout) {
  if (!os_->reaped) ::kill(os_->pid, SIGTERM);
  return os_->reap(timeout);
}

void RuntimeProcess::kill() {
  if (os_->reaped) return;
  ::kill(os_->pid, SIGKILL);
  os_->reap(std::chrono::milliseconds(5000));
}

bool KillServiceProcess(const std::string& name) {
  // The service manager keeps "<pid> <start time>" beside the definition.
  std::ifstream record(QuorTest::DriveC() / "Windows" / "services" / (name + ".pid"));
  long pid = 0;
  // A pid of 0 or below would make kill() signal a whole process group or more.
  if (!(record >> pid) || pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

}  // namespace QuorHeadsetTest
