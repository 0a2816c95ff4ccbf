#include "services/compositor/DisplayLoop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>

#include "common/platform/Clock.h"
#include "common/platform/Text.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "services/compositor/PngWriter.h"
#include "tools/trace/TraceWriter.h"

namespace QuorCompositor {

namespace {

// How long a refresh waits for a swap lock a client holds: past that the
// layer is skipped for this refresh rather than stalling every client.
constexpr uint32_t kLockAttempts = Quor::RegionSwapLock::kPauseSteps + Quor::RegionSwapLock::kYieldSteps + 2;

uint64_t HandleOf(const Quor::LayerSlot& slot) {
  uint64_t handle = 0;
  std::memcpy(&handle, slot.sharedTextureInfo, sizeof handle);
  return handle;
}

int64_t Percentile(std::vector<int64_t> values, double percentile) {
  if (values.empty()) return 0;
  const size_t rank = static_cast<size_t>(std::ceil(percentile / 100.0 * static_cast<double>(values.size())));
  const size_t index = std::min(values.size() - 1, rank == 0 ? 0 : rank - 1);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

}  // namespace

DisplayLoop::DisplayLoop(const CompositorOptions& options, ClientRegistry& registry, Composer& composer,
                         std::function<void(const std::string&)> say, std::function<void(const std::string&)> report)
    : options_(options), registry_(registry), composer_(composer), say_(std::move(say)), report_(std::move(report)) {
  if (!options_.tracePath.empty()) {
    QuorTrace::TraceWriter::instance().setPath(options_.tracePath);
    tracing_ = true;
  }
}

DisplayLoop::~DisplayLoop() {
  for (auto& [pid, signal] : signals_) closeSignal(signal);
  if (tracing_) QuorTrace::TraceWriter::instance().close();
}

void DisplayLoop::closeSignal(Signal& signal) {
  if (signal.event) CloseHandle(signal.event);
  signal.event = nullptr;
}

void DisplayLoop::composeLayer(const LayerEntry& layer, LayerState& state,
                               std::vector<uint64_t>& handles, std::vector<std::string>& keys) {
  Quor::LayerRegion& region = layer.region->region();
  for (const auto& slot : region.slots) {
    if (uint64_t h = HandleOf(slot)) handles.push_back(h);
  }
  const std::string leftKey = layer.guid + "/left", rightKey = layer.guid + "/right";
  keys.push_back(leftKey);
  keys.push_back(rightKey);
  Quor::RegionSwapLock lock(region);
  bool locked = false;
  for (uint32_t attempt = 0; attempt < kLockAttempts && !(locked = lock.try_lock()); ++attempt) {
    Quor::RegionSwapLock::backOff(attempt);
  }
  if (!locked) {
    ++state.busyRefreshes;
    return;
  }
  const uint8_t writeIndex = Quor::LoadWriteIndex(region);
  if (writeIndex > 1) {
    lock.unlock();
    if (!state.damagedReported) say_("layer " + layer.guid + ": damaged region (writeIndex " + std::to_string(writeIndex) + ")");
    state.damagedReported = true;
    return;
  }
  const int completed = 1 - writeIndex;
  const Quor::LayerSlot left = region.slots[Quor::LayerRegion::slotIndex(Quor::kLeftEye, completed)];
  const Quor::LayerSlot right = region.slots[Quor::LayerRegion::slotIndex(Quor::kRightEye, completed)];
  // Latency runs to this moment, when the frame is taken, not to the start of
  // the refresh: a frame stamped while earlier layers were being drawn would
  // otherwise count as arriving before it was made.
  const int64_t takenNs = Quor::SteadyNowNs();
  const uint64_t leftHandle = HandleOf(left), rightHandle = HandleOf(right);
  const uint64_t frame = left.frameNumber ? left.frameNumber : right.frameNumber;
  const bool blend = layer.settings.clientType != 0 && !layer.settings.disableBlending;
  // The client cannot flip back to this buffer (and start overwriting its
  // textures) while the lock is held, so the images are read under it. An
  // opaque draw is a copy and is drawn at once; a blended draw takes far
  // longer, so its images are copied under the lock (only when the frame is
  // new) and drawn after it is released. An eye that an opaque layer above
  // covers only checks that the texture opens.
  std::array<Composer::EyeStep, 2> steps;
  const Quor::LayerSlot* slots[2] = {&left, &right};
  const uint64_t eyeHandles[2] = {leftHandle, rightHandle};
  for (int eye = 0; eye < 2; ++eye) {
    if (!eyeHandles[eye]) continue;
    Composer::EyeStep& step = steps[eye];
    step.handle = eyeHandles[eye];
    step.frame = slots[eye]->frameNumber;
    if (composer_.covered(eye)) {
      step.kind = Composer::EyeStep::Kind::Check;
    } else if (blend) {
      step.kind = Composer::EyeStep::Kind::Copy;
      step.key = eye == 0 ? leftKey : rightKey;
    } else {
      step.kind = Composer::EyeStep::Kind::Draw;
    }
  }
  std::array<bool, 2> ok{};
  try {
    ok = composer_.take(steps);
  } catch (...) {
    lock.unlock();  // the client's flips must not wait on a refresh that failed
    throw;
  }
  lock.unlock();
  bool drawn = false;
  if (!blend) {
    drawn = (leftHandle && ok[0]) || (rightHandle && ok[1]);
  } else if (ok[0] && ok[1]) {
    // A blended layer shows in both eyes or in neither.
    drawn = leftHandle || rightHandle;
    for (int eye = 0; eye < 2; ++eye) {
      if (steps[eye].kind == Composer::EyeStep::Kind::Copy) composer_.blend(eye, steps[eye]);
    }
  }
  if (!drawn) {
    state.stats.recordEmpty();
    return;
  }
  // The stamp is the client's word: one that is no moment of this clock up
  // to now (a damaged slot) gives no latency, rather than an overflow.
  const int64_t stampNs = left.timestampNs ? left.timestampNs : right.timestampNs;
  const std::optional<int64_t> latencyNs =
      stampNs > 0 && stampNs <= takenNs ? std::optional<int64_t>(takenNs - stampNs) : std::nullopt;
  const uint64_t repeatedBefore = state.stats.repeated();
  state.stats.record(frame, latencyNs);
  if (tracing_) {
    const bool repeated = state.stats.repeated() != repeatedBefore;
    QuorTrace::TraceWriter::instance().record(repeated ? "repeated frame" : "new frame", QuorTrace::Phase::Instant,
                                              "frame", static_cast<int64_t>(frame), "latency_us",
                                              latencyNs ? *latencyNs / 1000 : -1);
  }
}

bool DisplayLoop::stillComposed(const LayerEntry& layer, LayerState& state) {
  if (!layer.replaced.load()) {
    state.replacedSeen = false;
    return true;
  }
  // The newest frame of the slots, read under the lock the client flips
  // with; a lock that stays held leaves the layer as it is.
  Quor::LayerRegion& region = layer.region->region();
  Quor::RegionSwapLock lock(region);
  bool locked = false;
  for (uint32_t attempt = 0; attempt < kLockAttempts && !(locked = lock.try_lock()); ++attempt) {
    Quor::RegionSwapLock::backOff(attempt);
  }
  uint64_t newest = 0;
  if (locked) {
    for (const auto& slot : region.slots) newest = std::max(newest, slot.frameNumber);
    lock.unlock();
  }
  if (!state.replacedSeen) {
    state.replacedSeen = true;
    state.replacedAtFrame = newest;
    say_("layer " + layer.guid + " of process " + std::to_string(layer.processId) +
         ": its process registered anew; not composed until the layer is announced again or written");
  } else if (locked && newest > state.replacedAtFrame) {
    // Still written: its client lives (it was registered just before its
    // process registered again, and so missed its re-announcement).
    registry_.confirmLayer(layer.guid);
    state.replacedSeen = false;
    say_("layer " + layer.guid + ": composed again, its client still submits");
    return true;
  }
  ++state.replacedRefreshes;
  return false;
}

void DisplayLoop::signalClients(const RegistrySnapshot& snapshot) {
  // Processes that went away lose their signal.
  for (auto it = signals_.begin(); it != signals_.end();) {
    bool live = false;
    for (const auto& p : snapshot.processes) live |= p.processId == it->first;
    if (live) {
      ++it;
    } else {
      closeSignal(it->second);
      it = signals_.erase(it);
    }
  }
  for (const auto& process : snapshot.processes) {
    if (process.frameSyncGuid.empty()) continue;
    Signal& signal = signals_[process.processId];
    const std::string name = "Global\\" + process.frameSyncGuid + "_frameSync";
    if (signal.name != name) {
      closeSignal(signal);
      signal.name = name;
    }
    // The client creates the event after the layer's reply: open it once it exists.
    if (!signal.event) {
      signal.event = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, Quor::Utf8ToWide(name).c_str());
    }
    if (signal.event) SetEvent(signal.event);
  }
}

void DisplayLoop::refresh(int64_t nowNs) {
  for (uint64_t pid : registry_.forgetSilent(nowNs, static_cast<int64_t>(options_.forgetAfterMs) * 1'000'000)) {
    say_("forgot process " + std::to_string(pid) + " (no heartbeat)");
  }
  const RegistrySnapshot snapshot = registry_.snapshot();
  composer_.begin();
  std::vector<uint64_t> handles;
  std::vector<std::string> keys;
  QuorTrace::TraceWriter& trace = QuorTrace::TraceWriter::instance();
  if (tracing_) {
    trace.record("refresh", QuorTrace::Phase::Begin, "refresh", static_cast<int64_t>(refreshes_ + 1), "layers",
                 static_cast<int64_t>(snapshot.layers.size()));
  }
  // Top down: an opaque layer covers the layers under it in the eyes it
  // draws, which are then only checked (see Composer).
  for (auto it = snapshot.layers.rbegin(); it != snapshot.layers.rend(); ++it) {
    const auto& layer = *it;
    LayerState& state = layers_[layer->guid];
    state.processId = layer->processId;
    // A replaced client's layer keeps nothing open: its textures go from
    // the cache with the handles not named here.
    if (!stillComposed(*layer, state)) continue;
    if (tracing_) {
      trace.record("compose", QuorTrace::Phase::Begin, "process", static_cast<int64_t>(layer->processId), "type",
                   layer->settings.clientType);
    }
    composeLayer(*layer, state, handles, keys);
    if (tracing_) trace.record("compose", QuorTrace::Phase::End, 0, 0);
  }
  composer_.finish();
  composer_.retainOnly(handles, keys);
  // The clients are woken once this refresh is composed, so that the frame
  // they render next is as recent as it can be when the next one begins
  // (woken at the start instead, a client's frame waits most of a period:
  // one layer's median latency went from about 4 to about 10 ms).
  signalClients(snapshot);
  if (tracing_) trace.record("refresh", QuorTrace::Phase::End, 0, 0);
  ++refreshes_;
  if (options_.snapshotEvery > 0 && refreshes_ % static_cast<uint64_t>(options_.snapshotEvery) == 0) writeSnapshot();
}

void DisplayLoop::run(const std::atomic<bool>& stop) {
  const int64_t period = static_cast<int64_t>(1e9 / options_.hz);
  const int64_t statsPeriod = static_cast<int64_t>(options_.statsIntervalS * 1e9);
  int64_t next = Quor::SteadyNowNs();
  int64_t nextStats = next + statsPeriod;
  while (!stop.load()) {
    const int64_t start = Quor::SteadyNowNs();
    refresh(start);
    const int64_t end = Quor::SteadyNowNs();
    if (refreshNs_.size() < (1u << 20)) refreshNs_.push_back(end - start);
    if (statsPeriod > 0 && end >= nextStats) {
      report_(statistics());
      nextStats = end + statsPeriod;
    }
    next += period;
    // A loop that fell behind starts again from now instead of racing.
    if (next < end) next = end;
    while (!stop.load()) {
      const int64_t left = next - Quor::SteadyNowNs();
      if (left <= 0) break;
      std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<int64_t>(left, 20'000'000)));
    }
  }
}

bool DisplayLoop::writeSnapshot() {
  if (options_.snapshotPath.empty()) return false;
  const std::string error =
      WritePng(options_.snapshotPath, composer_.displayWidth(), composer_.displayHeight(), composer_.readDisplay());
  if (!error.empty()) say_("snapshot: " + error);
  return error.empty();
}

std::string DisplayLoop::statistics() const {
  std::ostringstream out;
  char line[128];
  std::snprintf(line, sizeof line, "refreshes %llu, time per refresh median %.2f ms, p99 %.2f ms",
                static_cast<unsigned long long>(refreshes_), static_cast<double>(Percentile(refreshNs_, 50)) / 1e6,
                static_cast<double>(Percentile(refreshNs_, 99)) / 1e6);
  out << "statistics: " << line;
  std::map<uint64_t, std::vector<const std::pair<const std::string, LayerState>*>> byProcess;
  for (const auto& entry : layers_) byProcess[entry.second.processId].push_back(&entry);
  for (const auto& [pid, layers] : byProcess) {
    out << "\n  process " << pid;
    for (const auto* entry : layers) {
      out << "\n    layer " << entry->first << ": " << entry->second.stats.summary();
      if (entry->second.busyRefreshes) out << ", lock busy " << entry->second.busyRefreshes;
      if (entry->second.replacedRefreshes) out << ", not composed as replaced " << entry->second.replacedRefreshes;
    }
  }
  return out.str();
}

}  // namespace QuorCompositor
