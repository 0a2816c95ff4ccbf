#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace QuorTest {

namespace {

// Descriptors of the line channels inside a child.
constexpr int kChildSayFd = 3;
constexpr int kChildHearFd = 4;
constexpr char kArgSeparator = '\x1f';

std::map<std::string, ChildBody>& Registry() {
  static std::map<std::string, ChildBody> registry;
  return registry;
}

std::optional<std::string> ReadLine(int fd, std::string& buffer, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto newline = buffer.find('\n'); newline != std::string::npos) {
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return std::nullopt;
    pollfd item{fd, POLLIN, 0};
    int ready = ::poll(&item, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[256];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

void WriteLine(int fd, const std::string& line) {
  std::string text = line + "\n";
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Runs the child body named in QUOR_TEST_CHILD before the first test and
// ends the process with its result, so no test runs in a child.
class ChildDispatch : public testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv("QUOR_TEST_CHILD");
    if (!name || !*name) return;
    std::vector<std::string> args;
    if (const char* packed = std::getenv("QUOR_TEST_CHILD_ARGS"); packed && *packed) {
      std::string all = packed;
      for (size_t start = 0;;) {
        size_t sep = all.find(kArgSeparator, start);
        args.push_back(all.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) break;
        start = sep + 1;
      }
    }
    int code = 2;
    auto it = Registry().find(name);
    if (it == Registry().end()) {
      std::fprintf(stderr, "child process: no child body named %s\n", name);
    } else {
      try {
        code = it->second(args);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child process %s: %s\n", name, e.what());
        code = 3;
      } catch (...) {
        std::fprintf(stderr, "child process %s: unknown exception\n", name);
        code = 3;
      }
    }
    std::fflush(nullptr);
    std::exit(code);
  }
};

int HighCloexec(int fd) {
  int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return high;
}

}  // namespace

bool RegisterChild(const char* name, ChildBody body) {
  static const bool dispatchAdded = (testing::AddGlobalTestEnvironment(new ChildDispatch), true);
  (void)dispatchAdded;
  Registry()[name] = body;
  return true;
}

ChildProcess::ChildProcess(const std::string& name, const std::vector<std::string>& args) {
  int up[2], down[2];
  if (::pipe(up) != 0) throw std::runtime_error("ChildProcess: pipe failed");
  if (::pipe(down) != 0) {
    ::close(up[0]);
    ::close(up[1]);
    throw std::runtime_error("ChildProcess: pipe failed");
  }
  // Above the descriptors the child gets, so that dup2 never meets itself.
  for (int* fd : {&up[0], &up[1], &down[0], &down[1]}) *fd = HighCloexec(*fd);

  std::string packed;
  for (size_t i = 0; i < args.size(); ++i) packed += (i ? std::string(1, kArgSeparator) : "") + args[i];
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "QUOR_TEST_CHILD", 15) != 0) env.emplace_back(*e);
  }
  env.push_back("QUOR_TEST_CHILD=" + name);
  env.push_back("QUOR_TEST_CHILD_ARGS=" + packed);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) throw std::runtime_error("ChildProcess: unable to find the test program");
  exe[n] = 0;
  char* argv[] = {exe, nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, up[1], kChildSayFd);
  posix_spawn_file_actions_adddup2(&actions, down[0], kChildHearFd);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  int rc = ::posix_spawn(&pid_, exe, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(up[1]);
  ::close(down[0]);
  fromChild_ = up[0];
  toChild_ = down[1];
  if (rc != 0) {
    ::close(fromChild_);
    ::close(toChild_);
    throw std::runtime_error(std::string("ChildProcess: posix_spawn failed: ") + std::strerror(rc));
  }
}

ChildProcess::~ChildProcess() {
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(fromChild_);
  ::close(toChild_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  return ReadLine(fromChild_, buffer_, timeout);
}

void ChildProcess::writeLine(const std::string& line) {
  // A child that already ended must not kill the test with SIGPIPE.
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  WriteLine(toChild_, line);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
      status_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ChildSay(const std::string& line) { WriteLine(kChildSayFd, line); }

std::optional<std::string> ChildHear(std::chrono::milliseconds timeout) {
  static std::string buffer;
  return ReadLine(kChildHearFd, buffer, timeout);
}

}  // namespace QuorTest
