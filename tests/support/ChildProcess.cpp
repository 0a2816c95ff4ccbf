// The part of ChildProcess that is the same on every OS; the processes and
// pipes are in ChildProcess_linux.cpp and ChildProcess_windows.cpp.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>

#include "tests/support/ChildProcessOs.h"
#include "tests/support/TestEnvironmentOs.h"

namespace QuorTest {

namespace {

// Arguments travel in one environment variable, joined by a character that
// no test passes.
constexpr char kArgSeparator = '\x1f';

std::map<std::string, ChildBody>& Registry() {
  static std::map<std::string, ChildBody> registry;
  return registry;
}

std::string PackArgs(const std::vector<std::string>& args) {
  std::string packed;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) packed += kArgSeparator;
    packed += args[i];
  }
  return packed;
}

// An empty text is no arguments (so a single empty argument arrives as none).
std::vector<std::string> UnpackArgs(const std::string& packed) {
  std::vector<std::string> args;
  if (packed.empty()) return args;
  for (size_t start = 0;;) {
    size_t sep = packed.find(kArgSeparator, start);
    args.push_back(packed.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) return args;
    start = sep + 1;
  }
}

std::optional<std::string> ReadLine(detail::Channel channel, std::string& buffer,
                                    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto newline = buffer.find('\n'); newline != std::string::npos) {
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      return line;
    }
    // Also ends a child that keeps writing without ever ending a line.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    char chunk[256];
    size_t n = detail::ReadSome(channel, chunk, sizeof chunk, deadline);
    if (n == 0) return std::nullopt;
    buffer.append(chunk, n);
  }
}

// Runs the child body named in QUOR_TEST_CHILD before the first test and
// ends the process with its result, so no test runs in a child.
class ChildDispatch : public testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv(detail::kChildVariable);
    if (!name || !*name) return;
    const char* packed = std::getenv(detail::kChildArgsVariable);
    const std::vector<std::string> args = UnpackArgs(packed ? packed : "");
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
    // The end of a test program (TestMain): on Windows its other threads are
    // parked first, or Wine's teardown can hang on a lock that a thread it
    // killed held. A body that needs the C runtime's exit (its handlers, the
    // DLLs' detach) makes that exit itself.
    std::fflush(nullptr);
    detail::EndTestProcess(code);
    std::exit(code);
  }
};

}  // namespace

void detail::WriteAll(Channel channel, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    size_t n = WriteSome(channel, p, left);
    if (n == 0) return;
    p += n;
    left -= n;
  }
}

bool RegisterChild(const char* name, ChildBody body) {
  static const bool dispatchAdded = (testing::AddGlobalTestEnvironment(new ChildDispatch), true);
  (void)dispatchAdded;
  Registry()[name] = body;
  return true;
}

ChildProcess::ChildProcess(const std::string& name, const std::vector<std::string>& args)
    : handles_(detail::StartChild({std::string(detail::kChildVariable) + "=" + name,
                                   std::string(detail::kChildArgsVariable) + "=" + PackArgs(args)})) {}

ChildProcess::ChildProcess(const Variables& variables) : handles_(detail::StartChild(variables.entries)) {}

ChildProcess::~ChildProcess() {
  if (!reaped_) detail::Kill(*handles_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  return ReadLine(detail::FromChild(*handles_), buffer_, timeout);
}

void ChildProcess::writeLine(const std::string& line) { detail::SendToChild(*handles_, line + "\n"); }

int ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  std::optional<int> status = detail::WaitForExit(*handles_, timeout);
  if (!status) return -1;
  reaped_ = true;
  status_ = *status;
  return status_;
}

std::int64_t ChildProcess::processId() const noexcept { return detail::ProcessId(*handles_); }

void ChildSay(const std::string& line) { detail::WriteAll(detail::ChildSayChannel(), line + "\n"); }

std::optional<std::string> ChildHear(std::chrono::milliseconds timeout) {
  static std::string buffer;
  return ReadLine(detail::ChildHearChannel(), buffer, timeout);
}

}  // namespace QuorTest
