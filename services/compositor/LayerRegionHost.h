// The compositor's side of one layer region: the file mapping it makes and
// its view. The name derives from the layer's GUID, so a layer announced
// again after the compositor restarted (or forgot its process) gets the very
// mapping the client still holds, and the two sides keep sharing one record.
#pragma once

#include <windows.h>

#include <string>

#include "ipc/contracts/LayerRegion.h"

namespace QuorCompositor {

class LayerRegionHost {
 public:
  // Creates (or joins) the mapping; a new one gets the ideal size, a joined
  // one keeps what the client wrote, and gets the ideal size only when its
  // own is not valid. Throws std::runtime_error on failure.
  LayerRegionHost(const std::string& guid, int idealWidth, int idealHeight);
  ~LayerRegionHost();
  LayerRegionHost(const LayerRegionHost&) = delete;
  LayerRegionHost& operator=(const LayerRegionHost&) = delete;

  static std::string NameFor(const std::string& guid) { return "Global\\QuorCompositorLayer_" + guid; }

  const std::string& name() const { return name_; }
  Quor::LayerRegion& region() const { return *view_; }
  bool joined() const { return joined_; }

 private:
  std::string name_;
  HANDLE mapping_ = nullptr;
  Quor::LayerRegion* view_ = nullptr;
  bool joined_ = false;
};

}  // namespace QuorCompositor
