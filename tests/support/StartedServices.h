// Services that tests start outlive their starter by design, as a started
// Windows service does. A test program killed before it stops them (SIGKILL,
// a CTest time-out) would leave them running, with their names in the
// shared-memory directory, for the rest of the machine's life. So the test
// support records every service it starts in a directory of the build
// (<build>/tests/started-services), and every test program, as it starts,
// stops the recorded services whose starter has gone and drops their
// records. Nothing but a recorded process is ever signalled, and only while
// it has the start time that was recorded with it, so a reused process id
// is left alone.
//
// On Windows nothing is recorded: the test runner ends what a Wine slot
// still runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace QuorTest {

// One record of this process: dropped when the object goes, once its
// services are stopped or its starter ends in order.
class StartedServices {
 public:
  StartedServices() = default;  // records nothing
  ~StartedServices();
  StartedServices(StartedServices&& other) noexcept;
  StartedServices& operator=(StartedServices&& other) noexcept;

  // The process `pid`, which this process has just started.
  static StartedServices Process(std::int64_t pid);
  // Every service whose process the service manager records in `directory`
  // (NAME.pid, "<pid> <start time>"): the test drive's services.
  static StartedServices ServicesIn(const std::filesystem::path& directory);

 private:
  explicit StartedServices(std::string path) : path_(std::move(path)) {}
  void drop() noexcept;

  std::string path_;
};

// Stops every recorded service whose starter has gone (SIGTERM, after 5 s
// SIGKILL) and drops the record: what each test program does at its start.
// Returns how many processes it stopped.
int StopServicesOfGoneStarters();

}  // namespace QuorTest
