// One compositor layer of the client: its region, its GUID and settings, and
// the per-frame bookkeeping of the submission path. Shared between the layer
// table and a submission in progress, which keeps it (and its mapped region)
// alive while it writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "compositor/CompositorTypes.h"
#include "ipc/contracts/LayerRegion.h"
#include "ipc/SharedMemoryRegion.h"

namespace Quor {

struct ClientLayerInfo {
  std::unique_ptr<SharedMemoryRegion> region;  // opened writable; never null
  std::string guid;
  CompositorLayerCreateInfo settings;
  uint64_t frameCounter = 0;  // eye images submitted for this layer
  bool leftSubmitted = false;
  bool rightSubmitted = false;
  LayerRegion* view = nullptr;  // the region's first byte
  // Render thread only: when the current run of frames that could not be
  // handed over began (a swap lock that stayed held, an impossible
  // writeIndex); 0 while frames flip. A run that lasts is a lost connection.
  int64_t unusableSinceNs = 0;

  // Counts one more frame that could not be handed over; true once the run
  // has lasted `limitNs`, which starts a new run.
  bool noteUnusable(int64_t nowNs, int64_t limitNs) noexcept {
    if (unusableSinceNs == 0) unusableSinceNs = nowNs;
    if (nowNs - unusableSinceNs < limitNs) return false;
    unusableSinceNs = 0;
    return true;
  }
  void noteFlipped() noexcept { unusableSinceNs = 0; }

  ClientLayerInfo(std::unique_ptr<SharedMemoryRegion> mapped, std::string layerGuid, CompositorLayerCreateInfo layerSettings)
      : region(std::move(mapped)), guid(std::move(layerGuid)), settings(layerSettings),
        view(region ? reinterpret_cast<LayerRegion*>(region->view().data()) : nullptr) {}
};

}  // namespace Quor
