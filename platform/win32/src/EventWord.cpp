#include "EventWord.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "ObjectLayout.h"

namespace QuorWin32 {

namespace {

std::atomic_ref<uint32_t> Ref(uint32_t* word) { return std::atomic_ref<uint32_t>(*word); }

uint32_t Waiters(uint32_t v) { return v & kEventWaiterMask; }
uint32_t Count(uint32_t v) { return (v & kEventCountMask) >> 16; }

void Wake(uint32_t* word, int count) { ::syscall(SYS_futex, word, FUTEX_WAKE, count, nullptr, nullptr, 0); }

// Sleeps while *word == expected, until woken or the absolute monotonic
// deadline (null: none). False once the deadline has passed.
bool FutexSleep(uint32_t* word, uint32_t expected, const timespec* deadline) {
  long r = ::syscall(SYS_futex, word, FUTEX_WAIT_BITSET, expected, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
  return !(r != 0 && errno == ETIMEDOUT);
}

timespec DeadlineAfter(DWORD milliseconds) {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  now.tv_sec += milliseconds / 1000;
  now.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (now.tv_nsec >= 1000000000L) {
    now.tv_sec += 1;
    now.tv_nsec -= 1000000000L;
  }
  return now;
}

}  // namespace

void EventWord::set() noexcept {
  auto word = Ref(word_);
  uint32_t v = word.load();
  bool reaped = false;
  for (;;) {
    if (v & kEventSignalled) return;  // already set: no effect
    uint32_t next;
    bool wake;
    if (manual_) {
      next = (v & ~kEventCountMask) | kEventSignalled | (((Count(v) + 1) << 16) & kEventCountMask);
      wake = Waiters(v) > 0;
    } else if (Waiters(v) > Count(v) && Count(v) < (kEventCountMask >> 16)) {
      // Before handing a release to a blocked waiter, make sure the waiters
      // counted are alive: one of a killed process would take it with it.
      if (!reaped && slots_) {
        reaped = true;
        if (slots_->reap()) {
          v = word.load();
          continue;
        }
      }
      next = v + kEventCountUnit;  // hand a release to a blocked waiter
      wake = true;
    } else {
      next = v | kEventSignalled;
      wake = false;
    }
    if (word.compare_exchange_weak(v, next)) {
      if (wake) Wake(word_, manual_ ? INT_MAX : 1);
      return;
    }
  }
}

void EventWord::reset() noexcept { Ref(word_).fetch_and(~kEventSignalled); }

DWORD EventWord::wait(DWORD milliseconds) noexcept {
  if (slots_ && !slots_->tracked()) return waitUntracked(milliseconds);
  auto word = Ref(word_);
  uint32_t v = word.load();
  // Fast path and registration as a blocked waiter.
  for (;;) {
    if (v & kEventSignalled) {
      if (manual_) return WAIT_OBJECT_0;
      if (word.compare_exchange_weak(v, v & ~kEventSignalled)) return WAIT_OBJECT_0;
      continue;
    }
    if (Waiters(v) == kEventWaiterMask) {
      if (slots_ && slots_->reap()) {
        v = word.load();
        continue;
      }
      return WAIT_FAILED;
    }
    if (word.compare_exchange_weak(v, v + 1)) break;
  }
  enter();
  const uint32_t generation = Count(v);
  timespec deadline{};
  const bool timed = milliseconds != INFINITE;
  if (timed) deadline = DeadlineAfter(milliseconds);
  bool expired = timed && milliseconds == 0;

  v = word.load();
  for (;;) {
    // Take a release if there is one; else, once expired, deregister.
    uint32_t next;
    DWORD result;
    if (manual_ && ((v & kEventSignalled) || Count(v) != generation)) {
      next = v - 1;
      result = WAIT_OBJECT_0;
    } else if (!manual_ && Count(v) > 0) {
      next = v - kEventCountUnit - 1;
      result = WAIT_OBJECT_0;
    } else if (!manual_ && (v & kEventSignalled)) {
      next = (v & ~kEventSignalled) - 1;
      result = WAIT_OBJECT_0;
    } else if (expired) {
      next = v - 1;
      result = WAIT_TIMEOUT;
    } else {
      if (!FutexSleep(word_, v, timed ? &deadline : nullptr)) expired = true;
      v = word.load();
      continue;
    }
    leave();
    if (word.compare_exchange_weak(v, next)) return result;
    enter();
  }
}

// Such a waiter is not counted in the word, so a SetEvent neither grants it a
// release nor wakes it: it takes the signalled bit (or sees a manual-reset
// event's generation move) at its next look, once a millisecond. Slower than
// a counted wait, but a killed waiter leaves nothing behind.
DWORD EventWord::waitUntracked(DWORD milliseconds) noexcept {
  constexpr DWORD kPollMs = 1;
  auto word = Ref(word_);
  uint32_t v = word.load();
  const uint32_t generation = Count(v);
  const bool timed = milliseconds != INFINITE;
  const timespec deadline = DeadlineAfter(timed ? milliseconds : 0);
  for (;;) {
    if (v & kEventSignalled) {
      if (manual_) return WAIT_OBJECT_0;
      if (word.compare_exchange_weak(v, v & ~kEventSignalled)) return WAIT_OBJECT_0;
      continue;
    }
    if (manual_ && Count(v) != generation) return WAIT_OBJECT_0;
    timespec next = DeadlineAfter(kPollMs);
    if (timed) {
      if (next.tv_sec > deadline.tv_sec || (next.tv_sec == deadline.tv_sec && next.tv_nsec >= deadline.tv_nsec)) {
        next = deadline;
      }
      timespec now;
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) {
        return WAIT_TIMEOUT;
      }
    }
    FutexSleep(word_, v, &next);
    v = word.load();
  }
}

}  // namespace QuorWin32
