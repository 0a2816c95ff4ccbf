/*
 * Runs the program as a child process with its output sent to a file of its own, and lets a test
 * search that file while the child runs. The constructor spawns the child, and the output methods
 * read the file afresh at each call, so they work after the child has ended too. Waiting and
 * destruction share one flag that records whether the child has been reaped, so that its pid is
 * not used afterwards.
 */
#include "tests/compositor/CompositorProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace QuorTest {

namespace {
// Numbers the children of this test process; with the pid in the name, no two running objects
// truncate each other's file.
std::atomic<int> gStarted{0};
}

std::string CompositorProcess::Program() { return (BuildDir() / "bin" / "quor-compositor").string(); }

CompositorProcess::CompositorProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  outFile_ = (DriveC() / ("quor-compositor." + std::to_string(getpid()) + "." + std::to_string(gStarted.fetch_add(1)) +
                          ".out"))
                 .string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of stdout: both streams then share one file offset and do not overwrite
  // each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> all{Program()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete, as growing it could move the strings.
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int error = posix_spawn(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + all[0] + ": error " + std::to_string(error));
}

CompositorProcess::~CompositorProcess() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string CompositorProcess::output() const {
  std::ifstream in(outFile_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int CompositorProcess::count(const std::string& text) const {
  const std::string all = output();
  int n = 0;
  // Matches do not overlap: "aa" is found twice in "aaaa".
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
  return n;
}

// Counts from the start of the output, so text printed before the call counts too.
bool CompositorProcess::waitFor(const std::string& text, std::chrono::milliseconds timeout, int times) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (count(text) < times) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void CompositorProcess::signal(int number) {
  if (!reaped_) kill(pid_, number);
}

int CompositorProcess::wait(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      // Reaps the killed child; later calls return -1 again.
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
      return status_ = -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reaped_ = true;
  // Exit status 2 gives 2; death by SIGTERM (15) gives 143.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

}  // namespace QuorTest
