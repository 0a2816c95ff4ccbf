// Reclaims named objects whose holders all died, whatever their names.
#pragma once

namespace QuorWin32 {

// A killed process cannot close its objects; the kernel only drops its
// descriptors and so its shared flocks (see SharedObject). A name that is
// created or opened again is recovered there; this sweep finds the others
// (names with a fresh UUID are never used again). Each step probes a few
// objects, in name order from where the previous step of this process
// stopped, and at most one step runs per interval, so the cost a create or
// open adds stays small whatever /dev/shm holds: one directory read and
// kProbesPerStep probes.
class StaleSweep {
 public:
  static constexpr int kProbesPerStep = 16;
  static constexpr int kIntervalMs = 100;

  // Called under the MachineLock, so no object is half made or half closed.
  // Never fails: a sweep that cannot run leaves things as they are.
  static void step() noexcept;
};

}  // namespace QuorWin32
