// The compositor's refresh: at the display rate, for every layer, the
// completed buffer is read under the region's swap lock and its two eye
// images are composed into the display image (base layers first, then
// overlays, blended unless the layer disabled blending); then every client's
// frame signal is set. Statistics and snapshots are taken here too.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/compositor/ClientRegistry.h"
#include "services/compositor/Composer.h"
#include "services/compositor/CompositorOptions.h"
#include "services/compositor/FrameStatistics.h"

namespace QuorCompositor {

class DisplayLoop {
 public:
  // `say` takes diagnostics, `report` the statistics.
  DisplayLoop(const CompositorOptions& options, ClientRegistry& registry, Composer& composer,
              std::function<void(const std::string&)> say, std::function<void(const std::string&)> report);
  ~DisplayLoop();
  DisplayLoop(const DisplayLoop&) = delete;
  DisplayLoop& operator=(const DisplayLoop&) = delete;

  // Runs refreshes until `stop` is set.
  void run(const std::atomic<bool>& stop);
  // One refresh at `nowNs`.
  void refresh(int64_t nowNs);
  // Writes the display image to the snapshot path; false (after a line) on failure.
  bool writeSnapshot();
  // Per process and layer, and the loop's own time per refresh.
  std::string statistics() const;

 private:
  struct LayerState {
    uint64_t processId = 0;
    FrameStatistics stats;
    bool damagedReported = false;
    uint64_t busyRefreshes = 0;  // the swap lock stayed held past the bound
    // While the layer counts as replaced: the newest frame number its slots
    // held when that was first seen (a later one shows its client lives).
    bool replacedSeen = false;
    uint64_t replacedAtFrame = 0;
    uint64_t replacedRefreshes = 0;  // refreshes that did not compose it for that reason
  };
  // False for a layer of a replaced client: it is not composed.
  bool stillComposed(const LayerEntry& layer, LayerState& state);
  struct Signal {
    std::string name;
    HANDLE event = nullptr;
  };
  void composeLayer(const LayerEntry& layer, LayerState& state, std::vector<uint64_t>& handles,
                    std::vector<std::string>& keys);
  void signalClients(const RegistrySnapshot& snapshot);
  void closeSignal(Signal& signal);

  CompositorOptions options_;
  ClientRegistry& registry_;
  Composer& composer_;
  std::function<void(const std::string&)> say_;
  std::function<void(const std::string&)> report_;
  std::map<std::string, LayerState> layers_;  // by GUID; kept after a layer goes, for the statistics
  std::map<uint64_t, Signal> signals_;        // by process id
  bool tracing_ = false;  // the refreshes go to the trace file too
  uint64_t refreshes_ = 0;
  std::vector<int64_t> refreshNs_;
};

}  // namespace QuorCompositor
