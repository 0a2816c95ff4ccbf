// The processes and layers the compositor knows, shared by the request
// thread (which adds and refreshes them) and the display loop (which reads
// them). Everything is behind one mutex; the display loop works on a
// snapshot whose shared pointers keep a forgotten layer's region mapped
// until the refresh that read it is over.
#pragma once

#include <atomic>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/compositor/LayerRegionHost.h"

namespace QuorCompositor {

struct LayerSettings {
  int32_t clientType = 0;
  bool disableTimeWarp = false;
  bool disableBlending = false;
  bool disableFading = false;
  bool disableDistortion = false;
};

struct LayerEntry {
  std::string guid;
  uint64_t processId = 0;
  uint64_t order = 0;  // registration sequence: the order of layers of one type
  LayerSettings settings;
  std::unique_ptr<LayerRegionHost> region;
  // Set when the layer's process registered again and the layer was not
  // announced again since: a client of the process was made anew and this
  // layer belongs to the one it replaced (or is about to be re-announced by
  // a client that reconnects). Not composed while set.
  std::atomic<bool> replaced{false};
};

struct ProcessEntry {
  uint64_t processId = 0;
  int64_t lastSeenNs = 0;
  std::string frameSyncGuid;  // the first layer's GUID: names the frame signal
};

struct RegistrySnapshot {
  std::vector<std::shared_ptr<const LayerEntry>> layers;  // base layers first, then by type and registration
  std::vector<ProcessEntry> processes;
};

class ClientRegistry {
 public:
  enum class Outcome { Added, Known, Failed };

  // A new process is added; a known one is refreshed and reported Known.
  Outcome addProcess(uint64_t processId, int64_t nowNs);
  // True when the process is known (and then refreshed).
  bool touchProcess(uint64_t processId, int64_t nowNs);
  // Adds the layer and its region (the process too, when it is new). Known
  // for a GUID already registered; Failed (with `error`) when the region
  // cannot be made. `regionName` receives the region's name.
  Outcome addLayer(const std::string& guid, uint64_t processId, const LayerSettings& settings, int idealWidth,
                   int idealHeight, int64_t nowNs, std::string& regionName, std::string& error);
  // A layer that was taken for replaced gets a new frame: its client lives.
  void confirmLayer(const std::string& guid);
  // Forgets processes silent for longer than `silenceNs`, with their layers;
  // returns the forgotten process ids.
  std::vector<uint64_t> forgetSilent(int64_t nowNs, int64_t silenceNs);

  RegistrySnapshot snapshot() const;
  size_t layerCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<uint64_t, ProcessEntry> processes_;
  std::map<std::string, std::shared_ptr<LayerEntry>> layers_;
  uint64_t nextOrder_ = 0;
};

}  // namespace QuorCompositor
