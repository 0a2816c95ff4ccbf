// Child processes on Linux: posix_spawn, with the line channels on two pipes
// that the child finds at fixed descriptors.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/support/ChildProcessOs.h"
#include "tests/support/Portable.h"

extern char** environ;

namespace QuorTest {

namespace detail {

struct ChildHandles {
  pid_t pid = -1;
  int fromChild = -1;
  int toChild = -1;
};

}  // namespace detail

namespace {

// Descriptors of the line channels inside a child.
constexpr int kChildSayFd = 3;
constexpr int kChildHearFd = 4;

// Moves `fd` above the descriptors the child gets, so that dup2 never meets
// itself, and keeps it out of every child but through those dup2s.
int HighCloexec(int fd) {
  int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return high;
}

void Reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void detail::ChildHandlesClose::operator()(ChildHandles* handles) const noexcept {
  ::close(handles->fromChild);
  ::close(handles->toChild);
  delete handles;
}

detail::ChildHandles* detail::StartChild(const std::vector<std::string>& variables) {
  const std::string exe = ThisProgram().string();
  auto handles = std::make_unique<ChildHandles>();

  int up[2], down[2];
  if (::pipe(up) != 0) throw std::runtime_error("ChildProcess: pipe failed");
  if (::pipe(down) != 0) {
    ::close(up[0]);
    ::close(up[1]);
    throw std::runtime_error("ChildProcess: pipe failed");
  }
  for (int* fd : {&up[0], &up[1], &down[0], &down[1]}) *fd = HighCloexec(*fd);

  const size_t prefixLength = std::strlen(kChildVariable);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, kChildVariable, prefixLength) != 0) env.emplace_back(*e);
  }
  env.insert(env.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string argv0 = exe;
  char* argv[] = {argv0.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, up[1], kChildSayFd);
  posix_spawn_file_actions_adddup2(&actions, down[0], kChildHearFd);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  int rc = ::posix_spawn(&handles->pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(up[1]);
  ::close(down[0]);
  if (rc != 0) {
    ::close(up[0]);
    ::close(down[1]);
    throw std::runtime_error(std::string("ChildProcess: posix_spawn failed: ") + std::strerror(rc));
  }
  handles->fromChild = up[0];
  handles->toChild = down[1];
  return handles.release();
}

detail::Channel detail::FromChild(const ChildHandles& child) { return child.fromChild; }

std::int64_t detail::ProcessId(const ChildHandles& child) { return child.pid; }

void detail::SendToChild(const ChildHandles& child, const std::string& text) {
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  WriteAll(child.toChild, text);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

std::optional<int> detail::WaitForExit(ChildHandles& child, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child.pid, SIGKILL);
      Reap(child.pid);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void detail::Kill(ChildHandles& child) noexcept {
  if (child.pid <= 0) return;
  ::kill(child.pid, SIGKILL);
  Reap(child.pid);
}

size_t detail::ReadSome(Channel channel, char* data, size_t size, std::chrono::steady_clock::time_point deadline) {
  const int fd = static_cast<int>(channel);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd item{fd, POLLIN, 0};
    int ready = ::poll(&item, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

size_t detail::WriteSome(Channel channel, const char* data, size_t size) {
  for (;;) {
    ssize_t n = ::write(static_cast<int>(channel), data, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

detail::Channel detail::ChildSayChannel() { return kChildSayFd; }
detail::Channel detail::ChildHearChannel() { return kChildHearFd; }

}  // namespace QuorTest
