// Win32 event semantics over one 32-bit futex word (layout in ObjectLayout.h).
#pragma once

#include <windows.h>

#include <cstdint>

namespace QuorWin32 {

// The word may live in memory shared between processes: every operation is
// a compare-and-swap on it, and sleeping and waking use the shared (not the
// process-private) futex calls.
//
// Auto-reset: SetEvent with a blocked waiter that has no release yet grants
// one (the count in bits 16..30) instead of setting the signalled bit, so two
// SetEvents release two blocked waiters, as on Windows; with none blocked it
// sets the bit, which the next wait consumes.
// Manual-reset: SetEvent sets the bit and bumps the generation, so every
// waiter blocked at that moment is released even when ResetEvent follows at
// once.
class EventWord {
 public:
  explicit EventWord(uint32_t* word, bool manualReset) noexcept : word_(word), manual_(manualReset) {}

  void set() noexcept;
  void reset() noexcept;
  // WAIT_OBJECT_0 or WAIT_TIMEOUT; INFINITE waits for ever. WAIT_FAILED only
  // when 65535 threads already wait on the event.
  DWORD wait(DWORD milliseconds) noexcept;

 private:
  uint32_t* word_;
  bool manual_;
};

}  // namespace QuorWin32
