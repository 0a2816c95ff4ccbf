// The machine-wide lock around creating, opening and closing named objects.
#pragma once

namespace QuorWin32 {

// flock(LOCK_EX) on the shared-memory directory /dev/shm itself: every user
// can take it, nothing is left behind, and the kernel releases it when a
// holder dies, so a crash never wedges other processes. The Direct3D 11
// stand-in's shared textures take the same lock; neither layer calls the
// other while holding it. Each acquisition opens its own descriptor: flock excludes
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
