// What the display loop counts for each layer: frames composed, frames
// repeated (the same frame number as at the refresh before) and the latency
// from the slot's time stamp to its composition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QuorCompositor {

class FrameStatistics {
 public:
  // One refresh that showed frame `frameNumber` of the layer.
  // Without a latency (a slot whose time stamp cannot be one) the frame
  // still counts.
  void record(uint64_t frameNumber, std::optional<int64_t> latencyNs);
  // A refresh that found no frame at all (nothing submitted yet).
  void recordEmpty() { ++empty_; }

  uint64_t composed() const { return composed_; }
  uint64_t repeated() const { return repeated_; }
  uint64_t newFrames() const { return composed_ - repeated_; }
  // Percentile (0..100) of the latency of new frames, in nanoseconds; 0
  // without samples.
  int64_t latencyPercentileNs(double percentile) const;
  // "composed 90, repeated 2, latency median 1.20 ms, p99 3.40 ms"
  std::string summary() const;

 private:
  static constexpr size_t kMaxSamples = 1 << 20;
  uint64_t composed_ = 0;
  uint64_t repeated_ = 0;
  uint64_t empty_ = 0;
  bool haveLast_ = false;
  uint64_t lastFrame_ = 0;
  std::vector<int64_t> latencies_;
};

}  // namespace QuorCompositor
