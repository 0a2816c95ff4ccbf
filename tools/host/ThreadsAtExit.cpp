#include "tools/host/ThreadsAtExit.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace QuorHost {

namespace {

// The threads that ran before the plug-in was loaded: the main thread and
// any the sanitizer's runtime started (ThreadSanitizer's background thread,
// which carries the program's name). Written once, before any other thread.
std::set<std::string> gEarlyTasks;

std::set<std::string> Tasks() {
  std::set<std::string> tasks;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    tasks.insert(task.path().filename().string());
  }
  return tasks;
}

// Threads that live for the process and are never ended: the message
// library's background threads and the device's raster pool.
bool LivesForTheProcess(const std::string& name) {
  return name.rfind("ZMQbg", 0) == 0 || name.rfind("quor-raster", 0) == 0;
}

// The names of the threads other than the early ones and those that live
// for the process, comma-separated.
std::string OtherThreads() {
  std::string names;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    if (gEarlyTasks.count(task.path().filename().string())) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    // A thread that ended between the listing and the read is gone.
    if (!std::getline(comm, name)) continue;
    if (LivesForTheProcess(name)) continue;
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

void SettleThreadsAtExit() {
  // ThreadSanitizer starts its background thread at the first thread
  // creation: one short thread now makes it an early one.
  std::thread([] {}).join();
  gEarlyTasks = Tasks();
  gEarlyTasks.insert(std::to_string(getpid()));
  std::atexit(WaitForOtherThreads);
}

}  // namespace QuorHost
