// The machine-wide lock around creating, opening and closing named objects.
#pragma once

namespace QuorWin32 {

// flock(LOCK_EX) on the shared-memory file "quor.lock" (/dev/shm/quor.lock).
// The kernel releases it when a holder dies, so a crash never wedges other
// processes. Each acquisition opens its own descriptor: flock excludes
// distinct open files, so threads of one process exclude each other too.
class MachineLock {
 public:
  MachineLock();
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

 private:
  int fd_;
};

}  // namespace QuorWin32
