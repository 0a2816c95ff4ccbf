#include "services/common/FaultPlan.h"

namespace QuorServices {

FaultPlan::Fate FaultPlan::fateOf(uint64_t request) const noexcept {
  if (dropEvery > 0 && request % static_cast<uint64_t>(dropEvery) == 0) return Fate::Drop;
  if (garbageEvery > 0 && request % static_cast<uint64_t>(garbageEvery) == 0) return Fate::Garbage;
  return Fate::Answer;
}

std::string GarbageReply(uint64_t request) {
  std::string bytes("\x0a\x7f", 2);
  uint64_t state = 0x9E3779B97F4A7C15ull ^ request;
  for (int i = 0; i < 6; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    bytes += static_cast<char>(state >> 56);
  }
  return bytes;
}

}  // namespace QuorServices
