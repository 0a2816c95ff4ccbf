// What the host counts while it runs, printed at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QuorHost {

// The process's resident memory in KiB: all of it, and its private
// (anonymous), file-backed (code) and shared-memory parts; the shared
// textures and regions are shared memory.
struct ResidentMemory {
  long totalKiB = -1, anonymousKiB = -1, fileKiB = -1, sharedKiB = -1;
};
ResidentMemory ReadResidentMemory();

struct HostStats {
  uint64_t frames = 0;
  double seconds = 0;
  // Timings in ms (of the first 2^18 frames).
  std::vector<double> waitMs;   // one per wait for the render pose
  std::vector<double> drawMs;   // per frame: drawing the eyes into their textures
  std::vector<double> submitMs; // per frame: the submit callbacks
  uint64_t submits = 0;         // submit callbacks issued
  uint64_t failedWaits = 0;     // waits after which the last pose was all zero
  uint64_t unposedFrames = 0;   // layer frames not submitted: rendered from no pose (frameId 0)
  uint64_t notReadyFrames = 0;  // frames that began with isCompositorReady not true
  uint64_t layerRequestsFailed = 0;
  uint64_t readyChanges = 0;
  uint64_t eyeBufferBytes = 0;  // the host's own pixel buffers and textures
  ResidentMemory memory;        // read after the last frame, before the unload

  // The summary lines, each starting with "quor-host: ".
  std::string summary() const;
};


}  // namespace QuorHost
