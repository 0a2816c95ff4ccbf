// What the wait function of a pass returns.
#pragma once

#include <cstdint>
#include <functional>

namespace Quor {

struct VSyncTimingInfo {
  int64_t timestampNs = 0;      // the steady clock when the wait ended
  int64_t frameIntervalUs = 0;  // since the previous timed wait of the pass; 0 on the first, at most 50000
};

// Called on the pass's thread while the pass lives.
using PassWait = std::function<VSyncTimingInfo()>;

}  // namespace Quor
