// The records on Linux: a file per record, "starter <pid> <start time>" and
// then "process <pid> <start time>" or "services <directory>", the start
// time being field 22 of /proc/<pid>/stat (as the Win32 layer's service
// manager records it).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/StartedServices.h"
#include "tests/support/TestEnvironment.h"

namespace QuorTest {

namespace {

namespace fs = std::filesystem;

fs::path RecordDirectory() { return BuildDir() / "tests" / "started-services"; }

// The start time of a live process; 0 for one that is gone or a zombie.
unsigned long long StartTime(long pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // After the command's ')': field 3 (the state) on.
  std::istringstream fields(text.substr(close + 1));
  std::vector<std::string> field;
  for (std::string word; fields >> word;) field.push_back(word);
  if (field.size() < 20 || field[0] == "Z" || field[0] == "X") return 0;
  try {
    return std::stoull(field[19]);
  } catch (const std::exception&) {
    return 0;
  }
}

bool Alive(long pid, unsigned long long start) { return start != 0 && StartTime(pid) == start; }

bool WaitUntilGone(long pid, unsigned long long start, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Alive(pid, start)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Asks the process to end as a service stop does, and kills it when it has
// not ended in 5 s. True when it was running.
bool Stop(long pid, unsigned long long start) {
  if (!Alive(pid, start)) return false;
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  if (!WaitUntilGone(pid, start, std::chrono::seconds(5)) && Alive(pid, start)) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    WaitUntilGone(pid, start, std::chrono::seconds(2));
  }
  return true;
}

// Writes the record through a temporary file and a rename, so that no sweep
// reads half of one. Empty when it could not be written: the service then
// runs unrecorded, as it did before there were records.
std::string WriteRecord(const std::string& what) {
  static std::atomic<unsigned> counter{0};
  std::error_code error;
  fs::create_directories(RecordDirectory(), error);
  const long self = static_cast<long>(::getpid());
  const unsigned long long started = StartTime(self);
  const std::string name = std::to_string(self) + "-" + std::to_string(started) + "-" + std::to_string(++counter);
  const fs::path record = RecordDirectory() / name;
  const fs::path temporary = RecordDirectory() / (name + ".new");
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "starter " << self << " " << started << "\n" << what << "\n";
    out.close();
    if (!out) return {};
  }
  fs::rename(temporary, record, error);
  return error ? std::string() : record.string();
}

// Stops what one record names, unless its starter still runs; true when
// the record is done with.
bool Sweep(const fs::path& record, int& stopped) {
  std::ifstream in(record);
  std::string word;
  long starter = 0;
  unsigned long long starterStart = 0;
  if (!(in >> word >> starter >> starterStart) || word != "starter") return true;  // not one of ours: dropped
  if (Alive(starter, starterStart)) return false;
  if (!(in >> word)) return true;
  if (word == "process") {
    long pid = 0;
    unsigned long long start = 0;
    if (in >> pid >> start && Stop(pid, start)) ++stopped;
  } else if (word == "services") {
    std::string directory;
    std::getline(in >> std::ws, directory);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
      if (entry.path().extension() != ".pid") continue;
      std::ifstream pidFile(entry.path());
      long pid = 0;
      unsigned long long start = 0;
      if (pidFile >> pid >> start && Stop(pid, start)) ++stopped;
    }
  }
  return true;
}

}  // namespace

StartedServices StartedServices::Process(std::int64_t pid) {
  const unsigned long long start = StartTime(static_cast<long>(pid));
  if (start == 0) return StartedServices();
  return StartedServices(WriteRecord("process " + std::to_string(pid) + " " + std::to_string(start)));
}

StartedServices StartedServices::ServicesIn(const std::filesystem::path& directory) {
  return StartedServices(WriteRecord("services " + directory.string()));
}

int StopServicesOfGoneStarters() {
  int stopped = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(RecordDirectory(), error)) {
    // A writer between its write and its rename; a killed one leaves its
    // temporary behind, which goes once its writer is gone for a minute.
    if (entry.path().extension() == ".new") {
      std::error_code ignored;
      const auto age = fs::file_time_type::clock::now() - fs::last_write_time(entry.path(), ignored);
      if (!ignored && age > std::chrono::minutes(1)) fs::remove(entry.path(), ignored);
      continue;
    }
    if (Sweep(entry.path(), stopped)) {
      std::error_code ignored;
      fs::remove(entry.path(), ignored);
    }
  }
  return stopped;
}

}  // namespace QuorTest
