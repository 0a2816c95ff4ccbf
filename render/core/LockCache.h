// The targets one pass locks: a fixed table of 20 slots on the stack, so a
// pass allocates nothing for it. Every target in the table is unlocked when
// the cache goes, also when filling it failed halfway.
#pragma once

#include <array>
#include <cstddef>

namespace Quor {

class IRenderTarget;

class LockCache {
 public:
  static constexpr std::size_t kSlots = 20;

  LockCache() = default;
  ~LockCache() { unlockAll(); }
  LockCache(const LockCache&) = delete;
  LockCache& operator=(const LockCache&) = delete;

  // Skips null and non-lockable targets and targets already held; locks a
  // new one and keeps it. Throws "Ran out of lock cache space" when full.
  void add(IRenderTarget* target);
  // Unlocks in table order and empties the table.
  void unlockAll() noexcept;
  std::size_t count() const noexcept { return count_; }

 private:
  std::array<IRenderTarget*, kSlots> slots_{};
  std::size_t count_ = 0;
};

}  // namespace Quor
