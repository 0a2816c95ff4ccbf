// What the display loop counts for each layer: the refreshes that showed a
// frame of it, how many of those showed a new frame and how many repeated the
// frame of the refresh before, and the latency from the slot's time stamp to
// the composition of a new frame.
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

  uint64_t shown() const { return shown_; }
  uint64_t repeated() const { return repeated_; }
  uint64_t newFrames() const { return shown_ - repeated_; }
  // Percentile (0..100) of the latency of new frames, in nanoseconds; 0
  // without samples.
  int64_t latencyPercentileNs(double percentile) const;
  // "shown 90: 88 new, 2 repeated, latency median 1.20 ms, p99 3.40 ms"
  std::string summary() const;

 private:
  static constexpr size_t kMaxSamples = 1 << 20;
  uint64_t shown_ = 0;
  uint64_t repeated_ = 0;
  uint64_t empty_ = 0;
  bool haveLast_ = false;
  uint64_t lastFrame_ = 0;
  std::vector<int64_t> latencies_;
};

}  // namespace QuorCompositor
