/*
 * Locks each distinct render target once and remembers it in a fixed table, so that one call can
 * release them all.
 */
#include "render/core/LockCache.h"

#include "common/errors/ThrowStream.h"
#include "render/core/IRenderTarget.h"

namespace Quor {

void LockCache::add(IRenderTarget* target) {
  if (target == nullptr || !target->lockable()) return;
  for (std::size_t i = 0; i < count_; ++i) {
    if (slots_[i] == target) return;
  }
  if (count_ == kSlots) ThrowStream("Ran out of lock cache space").raise();
  // Locked before it is stored: if lock throws, the table does not hold a target that was never
  // locked.
  target->lock();
  slots_[count_++] = target;
}

void LockCache::unlockAll() noexcept {
  for (std::size_t i = 0; i < count_; ++i) {
    slots_[i]->unlock();
    slots_[i] = nullptr;
  }
  count_ = 0;
}

}  // namespace Quor
