/*
 * Samples another process through its /proc directory. Of counts the entries of task and fd, then
 * gathers /dev/shm names into one set from two places, the descriptor links and the memory map, so
 * a name found in both counts once. Settled repeats that sample and keeps the smallest figures.
 */
#include "tests/e2e/ProcessResources.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace QuorTest {

namespace {

int CountEntries(const std::filesystem::path& dir) {
  std::error_code error;
  int n = 0;
  // A failed increment also ends the loop, so the error is checked again afterwards: a partial
  // count becomes -1.
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) ++n;
  return error ? -1 : n;
}

// "/dev/shm/<name>" (perhaps with " (deleted)") as "<name>"; empty otherwise.
std::string SharedName(const std::string& path) {
  const std::string prefix = "/dev/shm/";
  if (path.compare(0, prefix.size(), prefix) != 0) return {};
  std::string name = path.substr(prefix.size());
  const std::string deleted = " (deleted)";
  if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
    name.resize(name.size() - deleted.size());
  }
  return name;
}

}  // namespace

ProcessResources ProcessResources::Of(pid_t pid) {
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  ProcessResources r;
  r.threads = CountEntries(proc / "task");
  r.fds = CountEntries(proc / "fd");
  std::error_code error;
  for (std::filesystem::directory_iterator it(proc / "fd", error), end; !error && it != end; it.increment(error)) {
    std::error_code linkError;
    auto target = std::filesystem::read_symlink(it->path(), linkError);
    // A descriptor can be closed between listing and reading its link; that entry is skipped.
    if (!linkError) {
      auto name = SharedName(target.string());
      if (!name.empty()) r.sharedNames.insert(name);
    }
  }
  // A mapping outlives the descriptor it was made from, so the links alone would miss it.
  std::ifstream maps(proc / "maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    // Anonymous mappings and entries such as [heap] have no path.
    if (slash == std::string::npos) continue;
    auto name = SharedName(line.substr(slash));
    if (!name.empty()) r.sharedNames.insert(name);
  }
  return r;
}

ProcessResources ProcessResources::Settled(pid_t pid, int samples, std::chrono::milliseconds gap) {
  ProcessResources least = Of(pid);
  for (int i = 1; i < samples; ++i) {
    std::this_thread::sleep_for(gap);
    ProcessResources now = Of(pid);
    // Each figure takes its minimum separately, so the result can mix several reads. A failed read
    // (-1) must not pass for the smallest, and a first one gives way to any later success.
    if (now.threads >= 0 && (least.threads < 0 || now.threads < least.threads)) least.threads = now.threads;
    if (now.fds >= 0 && (least.fds < 0 || now.fds < least.fds)) least.fds = now.fds;
    if (now.sharedNames.size() < least.sharedNames.size()) least.sharedNames = now.sharedNames;
  }
  return least;
}

std::string ProcessResources::counts() const {
  return std::to_string(threads) + " threads, " + std::to_string(fds) + " fds, " +
         std::to_string(sharedNames.size()) + " shared-memory names";
}

std::string ProcessResources::describe() const {
  std::string names;
  for (const auto& name : sharedNames) names += (names.empty() ? "" : " ") + name;
  return counts() + " (" + names + ")";
}

}  // namespace QuorTest
