/*
 * Counts refreshes per layer and turns the recorded latencies into percentiles and a summary line.
 * Repeats count as composed, but their latency is not sampled.
 */
#include "services/compositor/FrameStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QuorCompositor {

void FrameStatistics::record(uint64_t frameNumber, std::optional<int64_t> latencyNs) {
  ++composed_;
  if (haveLast_ && frameNumber == lastFrame_) {
    ++repeated_;
  } else if (latencyNs && latencies_.size() < kMaxSamples) {
    // Once kMaxSamples latencies are held, later ones are dropped, so percentiles then describe
    // the earliest samples.
    latencies_.push_back(*latencyNs);
  }
  haveLast_ = true;
  lastFrame_ = frameNumber;
}

int64_t FrameStatistics::latencyPercentileNs(double percentile) const {
  if (latencies_.empty()) return 0;
  std::vector<int64_t> sorted = latencies_;
  // Nearest rank, counted from 1: with 90 samples, percentile 99 gives ceil(89.1) = 90, so index
  // 89, the largest. Percentile 0 gives rank 0, which must not wrap below index 0.
  const size_t rank = static_cast<size_t>(std::ceil(percentile / 100.0 * static_cast<double>(sorted.size())));
  const size_t index = std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1);
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
  return sorted[index];
}

std::string FrameStatistics::summary() const {
  char text[160];
  std::snprintf(text, sizeof text, "composed %llu, repeated %llu, latency median %.2f ms, p99 %.2f ms",
                static_cast<unsigned long long>(composed_), static_cast<unsigned long long>(repeated_),
                static_cast<double>(latencyPercentileNs(50)) / 1e6, static_cast<double>(latencyPercentileNs(99)) / 1e6);
  return text;
}

}  // namespace QuorCompositor
