#include "common/logging/LogClock.h"

#include <chrono>

#include "common/logging/CarriedClock.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace Quor {

namespace {

struct SystemSource {
  static uint64_t Counter() noexcept {
#if defined(__x86_64__)
    return __rdtsc();
#else
    return 0;
#endif
  }

  static uint64_t SystemNs() noexcept {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
    return ns > 0 ? static_cast<uint64_t>(ns) : 0;
  }

  static bool CounterUsable() noexcept {
    static const bool usable = [] {
#if defined(__x86_64__)
      // The invariant counter: leaf 0x80000007, EDX bit 8.
      unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
      if (static_cast<unsigned>(__get_cpuid_max(0x80000000, nullptr)) < 0x80000007u) return false;
      if (!__get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx)) return false;
      return (edx & (1u << 8)) != 0;
#else
      return false;
#endif
    }();
    return usable;
  }
};

// Constant-initialised and trivially destructible: no guard on the way in,
// and usable from destructors that run at thread or process exit.
thread_local CarriedClock<SystemSource> tClock;

}  // namespace

uint64_t LogClock::NowMicros() noexcept { return tClock.nowTicks() / 10; }

}  // namespace Quor
