#include "WaiterSlots.h"

#include <fcntl.h>

#include <atomic>

#include "ObjectLayout.h"

namespace QuorWin32 {

namespace {

std::atomic_ref<uint64_t> Slot(uint64_t* slots, uint32_t i) { return std::atomic_ref<uint64_t>(slots[i]); }

uint32_t Blocked(uint64_t slot) { return static_cast<uint32_t>(slot); }
uint64_t Tag(uint64_t slot) { return slot & 0xFFFFFFFF00000000ull; }

bool LockByte(int fd, uint32_t slot, short type, int command) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kEventSlotLockBase + slot);
  lock.l_len = 1;
  return ::fcntl(fd, command, &lock) == 0;
}

}  // namespace

WaiterSlots::WaiterSlots(unsigned char* page, int fd, uint32_t* word, bool manual) noexcept
    : slots_(reinterpret_cast<uint64_t*>(page + kEventSlotsOffset)), fd_(fd), word_(word), manual_(manual) {
  claim();
}

void WaiterSlots::claim() noexcept {
  std::lock_guard<std::mutex> guard(claiming_);
  if (own_.load() >= 0) return;
  for (uint32_t i = 0; i < kEventSlotCount; ++i) {
    if (!LockByte(fd_, i, F_WRLCK, F_OFD_SETLK)) continue;
    // The slot may still count waiters of a dead owner that nobody reaped.
    auto slot = Slot(slots_, i);
    uint64_t old = slot.load();
    while (!slot.compare_exchange_weak(old, Tag(old) + (1ull << 32))) {
    }
    if (Blocked(old) != 0) forget(Blocked(old));
    own_.store(static_cast<int>(i));
    return;
  }
}

WaiterSlots::~WaiterSlots() {
  const int own = own_.load();
  if (own >= 0) LockByte(fd_, static_cast<uint32_t>(own), F_UNLCK, F_OFD_SETLK);
}

bool WaiterSlots::tracked() noexcept {
  if (own_.load() < 0) claim();
  return own_.load() >= 0;
}

// Only called by waits that found the instance tracked.
void WaiterSlots::enter() noexcept { Slot(slots_, static_cast<uint32_t>(own_.load())).fetch_add(1); }

void WaiterSlots::leave() noexcept { Slot(slots_, static_cast<uint32_t>(own_.load())).fetch_sub(1); }

bool WaiterSlots::holderAlive(uint32_t slot) const noexcept {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kEventSlotLockBase + slot);
  lock.l_len = 1;
  if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) return true;  // unknown: leave it
  return lock.l_type != F_UNLCK;
}

bool WaiterSlots::reap() noexcept {
  uint32_t dead = 0;
  for (uint32_t i = 0; i < kEventSlotCount; ++i) {
    if (static_cast<int>(i) == own_.load()) continue;
    auto slot = Slot(slots_, i);
    uint64_t value = slot.load();
    if (Blocked(value) == 0 || holderAlive(i)) continue;
    // A new owner that claimed the slot meanwhile changed the tag and took
    // the stale count itself: then this exchange fails.
    if (slot.compare_exchange_strong(value, Tag(value))) dead += Blocked(value);
  }
  if (dead == 0) return false;
  forget(dead);
  return true;
}

void WaiterSlots::forget(uint32_t waiters) noexcept {
  std::atomic_ref<uint32_t> word(*word_);
  uint32_t v = word.load();
  for (;;) {
    const uint32_t blocked = v & kEventWaiterMask;
    const uint32_t left = blocked > waiters ? blocked - waiters : 0;
    uint32_t next = (v & ~kEventWaiterMask) | left;
    // Releases granted beyond the waiters left went to the dead.
    if (!manual_ && ((next & kEventCountMask) >> 16) > left) next = (next & ~kEventCountMask) | (left << 16);
    if (word.compare_exchange_weak(v, next)) return;
  }
}

}  // namespace QuorWin32
