/*
 * Starts a program with its stdout and stderr joined in one pipe and turns what arrives into lines
 * a test can wait for. Bytes go through readSome into buffer_, complete lines move to lines_, and
 * matched_ marks how far the waits have got, so a line offered once is not offered again. Nothing
 * reads in the background: output advances only while a reading or waiting method runs. wait reaps
 * the process once and keeps its status for later calls.
 */
#include "tests/e2e/RunningProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace QuorTest {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

RunningProgram::RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must stay unchanged until the spawn; the
  // null entry ends the list.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go, or the read end would never report end of file.
  close(pipeFds[1]);
  if (error != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + program.string() + ": error " + std::to_string(error));
  }
  out_ = pipeFds[0];
}

RunningProgram::~RunningProgram() {
  if (!reaped_) {
    // Ended as a user ends it, so it releases what it shares (a killed
    // program's objects stay until someone sweeps them); killed only if it
    // does not end.
    kill(pid_, SIGTERM);
    wait(std::chrono::seconds(10));
  }
  if (out_ >= 0) close(out_);
}

// Returns true only when bytes arrived. False means timeout, poll failure or a closed pipe; out_ <
// 0 tells the last apart.
bool RunningProgram::readSome(std::chrono::milliseconds timeout) {
  if (out_ < 0) return false;
  pollfd fd{out_, POLLIN, 0};
  // A negative timeout would make poll wait without limit, so it is raised to 0.
  if (poll(&fd, 1, static_cast<int>(std::max<long long>(0, timeout.count()))) <= 0) return false;
  char chunk[4096];
  ssize_t n = read(out_, chunk, sizeof chunk);
  if (n <= 0) {
    close(out_);
    out_ = -1;
    // A last line without a newline still counts as a line.
    if (!buffer_.empty()) lines_.push_back(std::move(buffer_));
    buffer_.clear();
    return false;
  }
  buffer_.append(chunk, static_cast<size_t>(n));
  // One chunk may hold several lines or a piece of one: "ab\ncd" yields the line "ab" and leaves
  // "cd" in buffer_ for the next read.
  for (size_t newline; (newline = buffer_.find('\n')) != std::string::npos;) {
    lines_.push_back(buffer_.substr(0, newline));
    buffer_.erase(0, newline + 1);
  }
  return true;
}

std::optional<std::string> RunningProgram::waitForLine(const std::function<bool(const std::string&)>& match,
                                                       std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    while (matched_ < lines_.size()) {
      const std::string& line = lines_[matched_++];
      if (match(line)) return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    if (!readSome(left) && out_ < 0) {
      // Closed: whatever is left was offered above.
      if (matched_ >= lines_.size()) return std::nullopt;
    }
  }
}

void RunningProgram::skipPending() {
  readPending();
  // An unfinished line in buffer_ is not skipped; once completed, it is offered whole.
  matched_ = lines_.size();
}

void RunningProgram::readPending() {
  while (readSome(std::chrono::milliseconds(0))) {
  }
}

std::optional<std::string> RunningProgram::waitForLine(const std::function<bool(const std::string&)>& match,
                                                       std::chrono::milliseconds timeout, RunningProgram& other) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    other.readPending();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Slices of at most 20 ms let `other` be read in between. Past the deadline the slice is 0,
    // which still offers lines already read.
    auto line = waitForLine(match, std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(20)));
    if (line || left.count() <= 0 || (out_ < 0 && matched_ >= lines_.size())) return line;
  }
}

void RunningProgram::drain(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (out_ >= 0 && Clock::now() < deadline) {
    readSome(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  }
}

void RunningProgram::signal(int number) {
  // After reaping, the system may give the pid to another process.
  if (!reaped_) kill(pid_, number);
}

int RunningProgram::wait(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  for (;;) {
    // Keep reading, so a program that writes much never blocks on the pipe.
    readSome(std::chrono::milliseconds(10));
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
      status_ = -1;
      return -1;
    }
    // With the pipe closed readSome returns at once, so this sleep keeps the loop from spinning.
    if (out_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reaped_ = true;
  // Exit code 3 gives 3; an end by SIGTERM (15) gives 143.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Collects what was still in the pipe at exit. The limit matters if a descendant holds the write
  // end open.
  drain(std::chrono::milliseconds(200));
  return status_;
}

std::string RunningProgram::output() const {
  std::string text;
  for (const auto& line : lines_) text += line + "\n";
  return text;
}

}  // namespace QuorTest
