// What a running process holds that a restart of its peers could leak: its
// threads, its file descriptors and the shared-memory names it has open or
// mapped. Read from /proc, from outside the process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>
#include <string>

namespace QuorTest {

struct ProcessResources {
  int threads = -1;
  int fds = -1;
  std::set<std::string> sharedNames;  // names under /dev/shm

  // The counts of `pid` now; -1 where /proc could not be read.
  static ProcessResources Of(pid_t pid);
  // The smallest counts of `samples` reads `gap` apart: a connection being
  // made or a thread ending at that moment is not counted as held, while
  // anything left over stays in every read.
  static ProcessResources Settled(pid_t pid, int samples = 6,
                                  std::chrono::milliseconds gap = std::chrono::milliseconds(100));

  // "N threads, N fds, N shared-memory names", and the names.
  std::string counts() const;
  std::string describe() const;
};

}  // namespace QuorTest
