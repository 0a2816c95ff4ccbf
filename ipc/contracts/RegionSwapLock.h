// The interprocess spin lock on a layer region's `swapLock` word, shared by
// the client and the compositor process: 0 free, 1 held. Taking it changes
// the word from 0 to 1; while that fails, the taker backs off in growing
// steps (a processor pause, then yielding the thread, then 1 ms sleeps), so a
// short hold costs a few cycles and a long one costs no processor time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif

#include "ipc/contracts/LayerRegion.h"

namespace Quor {

class RegionSwapLock {
 public:
  explicit RegionSwapLock(LayerRegion& region) noexcept : word_(region.swapLock) {}

  void lock() noexcept {
    for (uint32_t attempt = 0; !try_lock(); ++attempt) backOff(attempt);
  }
  // As lock(), but gives up after `limit`; false when it did.
  bool lockFor(std::chrono::milliseconds limit) noexcept { return lockUntil(std::chrono::steady_clock::now() + limit); }
  // As lock(), but gives up at `deadline` (after a few quick tries even when
  // it has passed); false when it did.
  bool lockUntil(std::chrono::steady_clock::time_point deadline) noexcept {
    for (uint32_t attempt = 0; !try_lock(); ++attempt) {
      if (attempt >= kPauseSteps + kYieldSteps && std::chrono::steady_clock::now() >= deadline) return false;
      backOff(attempt);
    }
    return true;
  }
  bool try_lock() noexcept {
    int32_t expected = 0;
    return word_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlock() noexcept {
    int32_t expected = 1;
    word_.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
  }
  // Releases the lock whoever holds it (a peer that died holding it); true
  // when it was held.
  bool forceRelease() noexcept {
    int32_t expected = 1;
    return word_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel, std::memory_order_relaxed);
  }

  // Steps of the back-off: pauses, then yields, then sleeps.
  static constexpr uint32_t kPauseSteps = 16;
  static constexpr uint32_t kYieldSteps = 32;

  static void backOff(uint32_t attempt) noexcept {
    if (attempt < kPauseSteps) {
      for (uint32_t i = 0; i < (1u << (attempt / 4)); ++i) pause();
    } else if (attempt < kPauseSteps + kYieldSteps) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  static void pause() noexcept {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  std::atomic_ref<int32_t> word_;
};

// The buffer the client fills next, read under the lock by the compositor
// and without it by the client, which alone writes it.
inline uint8_t LoadWriteIndex(LayerRegion& region) noexcept {
  return std::atomic_ref<uint8_t>(region.writeIndex).load(std::memory_order_acquire);
}
inline void StoreWriteIndex(LayerRegion& region, uint8_t value) noexcept {
  std::atomic_ref<uint8_t>(region.writeIndex).store(value, std::memory_order_release);
}

}  // namespace Quor
