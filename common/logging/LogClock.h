// The time of a log record, microseconds since 1970-01-01 UTC: the system
// clock carried on the calling thread (CarriedClock).
#pragma once

#include <cstdint>

namespace Quor {

class LogClock {
 public:
  // Microseconds since 1970-01-01 UTC (ticks divided by 10, truncating).
  static uint64_t NowMicros() noexcept;
};

}  // namespace Quor
