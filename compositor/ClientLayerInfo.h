// One compositor layer of the client: its region, its GUID and settings, and
// the per-frame bookkeeping of the submission path. Shared between the layer
// table and a submission in progress, which keeps it (and its mapped region)
// alive while it writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "compositor/CompositorTypes.h"
#include "compositor/LayerRegion.h"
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

  ClientLayerInfo(std::unique_ptr<SharedMemoryRegion> mapped, std::string layerGuid, CompositorLayerCreateInfo layerSettings)
      : region(std::move(mapped)), guid(std::move(layerGuid)), settings(layerSettings),
        view(region ? reinterpret_cast<LayerRegion*>(region->view().data()) : nullptr) {}
};

}  // namespace Quor
