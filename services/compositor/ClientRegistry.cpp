#include "services/compositor/ClientRegistry.h"

#include <algorithm>
#include <exception>

namespace QuorCompositor {

ClientRegistry::Outcome ClientRegistry::addProcess(uint64_t processId, int64_t nowNs) {
  std::lock_guard lock(mutex_);
  auto [it, added] = processes_.try_emplace(processId);
  it->second.processId = processId;
  it->second.lastSeenNs = nowNs;
  // A process that announces itself again has a client made anew (or one
  // that reconnected): its frame signal is the one its next layer names,
  // whether that layer is new or re-announced.
  it->second.frameSyncGuid.clear();
  // A client registers its process only when it starts or reconnects, and
  // re-announces all its layers right after; the layers it does not
  // announce again are a former client's.
  if (!added) {
    for (auto& [guid, layer] : layers_) {
      if (layer->processId == processId) layer->replaced.store(true);
    }
  }
  return added ? Outcome::Added : Outcome::Known;
}

bool ClientRegistry::touchProcess(uint64_t processId, int64_t nowNs) {
  std::lock_guard lock(mutex_);
  auto it = processes_.find(processId);
  if (it == processes_.end()) return false;
  it->second.lastSeenNs = nowNs;
  return true;
}

ClientRegistry::Outcome ClientRegistry::addLayer(const std::string& guid, uint64_t processId,
                                                 const LayerSettings& settings, int idealWidth, int idealHeight,
                                                 int64_t nowNs, std::string& regionName, std::string& error) {
  std::lock_guard lock(mutex_);
  if (auto known = layers_.find(guid); known != layers_.end()) {
    ProcessEntry& process = processes_[processId];
    process.processId = processId;
    if (process.frameSyncGuid.empty() && known->second->processId == processId) process.frameSyncGuid = guid;
    if (known->second->processId == processId) known->second->replaced.store(false);
    return Outcome::Known;
  }
  auto layer = std::make_shared<LayerEntry>();
  layer->guid = guid;
  layer->processId = processId;
  layer->settings = settings;
  try {
    layer->region = std::make_unique<LayerRegionHost>(guid, idealWidth, idealHeight);
  } catch (const std::exception& e) {
    error = e.what();
    return Outcome::Failed;
  }
  layer->order = nextOrder_++;
  regionName = layer->region->name();
  ProcessEntry& process = processes_[processId];
  process.processId = processId;
  process.lastSeenNs = nowNs;
  if (process.frameSyncGuid.empty()) process.frameSyncGuid = guid;
  layers_.emplace(guid, std::move(layer));
  return Outcome::Added;
}

void ClientRegistry::confirmLayer(const std::string& guid) {
  std::lock_guard lock(mutex_);
  if (auto it = layers_.find(guid); it != layers_.end()) it->second->replaced.store(false);
}

std::vector<uint64_t> ClientRegistry::forgetSilent(int64_t nowNs, int64_t silenceNs) {
  std::lock_guard lock(mutex_);
  std::vector<uint64_t> forgotten;
  for (auto it = processes_.begin(); it != processes_.end();) {
    if (nowNs - it->second.lastSeenNs > silenceNs) {
      forgotten.push_back(it->first);
      it = processes_.erase(it);
    } else {
      ++it;
    }
  }
  if (!forgotten.empty()) {
    std::erase_if(layers_, [&](const auto& entry) {
      return std::find(forgotten.begin(), forgotten.end(), entry.second->processId) != forgotten.end();
    });
  }
  return forgotten;
}

RegistrySnapshot ClientRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  RegistrySnapshot out;
  for (const auto& [guid, layer] : layers_) out.layers.push_back(layer);
  for (const auto& [pid, process] : processes_) out.processes.push_back(process);
  std::sort(out.layers.begin(), out.layers.end(), [](const auto& a, const auto& b) {
    const bool aBase = a->settings.clientType == 0, bBase = b->settings.clientType == 0;
    if (aBase != bBase) return aBase;
    if (a->settings.clientType != b->settings.clientType) return a->settings.clientType < b->settings.clientType;
    return a->order < b->order;
  });
  return out;
}

size_t ClientRegistry::layerCount() const {
  std::lock_guard lock(mutex_);
  return layers_.size();
}

}  // namespace QuorCompositor
