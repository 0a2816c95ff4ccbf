#include "tools/host/ThreadsAtExit.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace QuorHost {

namespace {

// The names of the threads other than the main thread and the message
// library's background threads, comma-separated.
std::string OtherThreads() {
  std::string names;
  const std::string self = std::to_string(getpid());
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    if (task.path().filename() == self) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    // A thread that ended between the listing and the read is gone.
    if (!std::getline(comm, name)) continue;
    if (name.rfind("ZMQbg", 0) == 0) continue;
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

void WaitForOtherThreads() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string left;
  while (!(left = OtherThreads()).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "quor-host: threads still running at exit: %s\n", left.c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

void SettleThreadsAtExit() { std::atexit(WaitForOtherThreads); }

}  // namespace QuorHost
