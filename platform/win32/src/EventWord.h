// Win32 event semantics over one 32-bit futex word (layout in ObjectLayout.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "WaiterSlots.h"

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
  // `slots`: the waiter slots of a named event's instance (null for an
  // unnamed event, whose waiters all live and die with this process).
  EventWord(uint32_t* word, bool manualReset, WaiterSlots* slots) noexcept
      : word_(word), manual_(manualReset), slots_(slots) {}

  void set() noexcept;
  void reset() noexcept;
  // WAIT_OBJECT_0 or WAIT_TIMEOUT; INFINITE waits for ever. WAIT_FAILED only
  // when 65535 threads already wait on the event.
  DWORD wait(DWORD milliseconds) noexcept;

 private:
  // The wait of an instance that found no free waiter slot.
  DWORD waitUntracked(DWORD milliseconds) noexcept;
  void enter() noexcept {
    if (slots_) slots_->enter();
  }
  void leave() noexcept {
    if (slots_) slots_->leave();
  }

  uint32_t* word_;
  bool manual_;
  WaiterSlots* slots_;
};

}  // namespace QuorWin32
