// The steady clock (the performance counter) in nanoseconds.
#pragma once

#include <cstdint>

namespace Quor {
int64_t SteadyNowNs();
}  // namespace Quor
