// The waiter slots of one instance of a named event (layout in ObjectLayout.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace QuorWin32 {

// On Windows the wait of a thread that dies just goes away. Here the waiter
// count lives in the shared event word, so a process killed while blocked
// would stay counted, and SetEvent would hand its releases to the dead. Each
// instance therefore also counts its blocked threads in a slot that it owns
// through a lock the kernel drops at its death; reap() finds the slots of
// the dead and takes their waiters out of the word.
//
// Ordering: a waiter counts itself in the word before its slot, and leaves
// its slot before the word, so a death between the two steps can only leave
// one waiter too many in the word, never remove a live one (which could then
// sleep through a set).
class WaiterSlots {
 public:
  // Claims a free slot of the event whose header page is `page`, using the
  // instance's own descriptor `fd` for the lock. Without a free slot (more
  // than kEventSlotCount live instances) the instance is not tracked yet.
  WaiterSlots(unsigned char* page, int fd, uint32_t* word, bool manual) noexcept;
  ~WaiterSlots();
  WaiterSlots(const WaiterSlots&) = delete;
  WaiterSlots& operator=(const WaiterSlots&) = delete;

  // Whether the instance owns a slot, claiming one that has been given back
  // since it opened. The waits of an instance without one must not count
  // themselves in the word: nothing could take them out after a death.
  bool tracked() noexcept;
  void enter() noexcept;
  void leave() noexcept;
  // Takes the blocked waiters of dead instances out of the event word (and,
  // for an auto-reset event, the releases granted to them and not taken).
  // True when it removed any.
  bool reap() noexcept;

 private:
  void claim() noexcept;
  bool holderAlive(uint32_t slot) const noexcept;
  void forget(uint32_t waiters) noexcept;

  uint64_t* slots_;
  int fd_;
  uint32_t* word_;
  bool manual_;
  std::mutex claiming_;
  std::atomic<int> own_{-1};  // set once, by claim()
};

}  // namespace QuorWin32
