#include "compositor/QuorCompositorClient.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <utility>

#include "common/config/Config.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ErrorChecks.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Clock.h"
#include "common/platform/NotNull.h"
#include "common/platform/ThreadName.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "compositor/RenderContext.h"
#include "common/trace/TraceHooks.h"
#include "headset/ClientHeadset.h"
#include "src/RuntimeCommon/MessageSerialization.h"

namespace Quor {

namespace {
constexpr size_t kAdapterReplySize = 64;
constexpr int64_t kHeartbeatPeriodNs = 500'000'000;
constexpr auto kHeartbeatStep = std::chrono::milliseconds(50);
constexpr auto kSwapLockLimit = std::chrono::milliseconds(150);

// For handlers that must not throw: the error line of the exception in
// flight, or nothing when even that line cannot be made.
void LogQuietly(const char* context) noexcept {
  try {
    LogStream(LogLevel::Error, context) << CurrentExceptionText();
  } catch (...) {
  }
}
}  // namespace

std::unique_ptr<QuorCompositorClient> QuorCompositorClient::make() {
  NotNull<std::shared_ptr<ClientHeadset>> headset{std::shared_ptr<ClientHeadset>(ClientHeadset::make())};
  return std::make_unique<QuorCompositorClient>(headset.get());
}

QuorCompositorClient::QuorCompositorClient(std::shared_ptr<ClientHeadset> headset)
    : processId_(static_cast<uint32_t>(GetCurrentProcessId())) {
  NotNull<std::shared_ptr<ClientHeadset>> checked(std::move(headset));
  requester_ = std::make_unique<RemoteRequester>("Compositor", CompositorClientPortOption());
  headset_ = checked.get();
  LogStream(LogLevel::Debug, "Creating a compositor client (") << static_cast<const void*>(this) << ")";
  heartbeat_ = std::thread([this] {
    SetThreadName("CompositorHeartbeat");
    try {
      heartbeatLoop();
    } catch (...) {
      FatalError("CompositorHeartbeat");
    }
  });
  headset_->Initialise(static_cast<int>(QuorPublic::ClientCapabilities::Orientation));
}

QuorCompositorClient::~QuorCompositorClient() {
  try {
    LogStream(LogLevel::Debug, "Destroying compositor client (") << static_cast<const void*>(this) << ")";
  } catch (...) {
    LogQuietly("~QuorCompositorClient: ");
  }
  // Whatever the log line did: a heartbeat thread still joinable when its
  // member goes would end the host.
  running_.store(false);
  try {
    if (heartbeat_.joinable()) heartbeat_.join();
  } catch (...) {
    LogQuietly("~QuorCompositorClient: ");
  }
  try {
    requester_.reset();
    destroyRenderContext();
  } catch (...) {
    LogQuietly("~QuorCompositorClient: ");
  }
  pendingSwap_ = nullptr;
  frameSync_ = SyncSignal();
  headset_.reset();
  // The adapter and the layers (which unmap their regions) go with the members.
}

Optional<AdapterId> QuorCompositorClient::compositorAdapter() { return *adapter_.lock(); }

CompositorClientRequest QuorCompositorClient::processRequest(MessageType type) const {
  CompositorClientRequest request;
  request.set_messagetype(type);
  request.set_processid(static_cast<int64_t>(processId_));
  request.set_protocolversion(kProtocolVersion);
  return request;
}

CompositorServiceReply QuorCompositorClient::sendRequest(const CompositorClientRequest& request, int64_t timeoutMs) {
  try {
    std::string bytes;
    if (!SerializeMessage(request, bytes)) ThrowStream("Unable to serialize request").raise();
    Optional<std::string> answer = requester_->Request(std::move(bytes), timeoutMs);
    CompositorServiceReply reply;
    if (!answer) {
      reply.set_wassuccessful(false);
      reply.set_responsedetail(CompositorServiceReply::NONE);
      return reply;
    }
    if (!reply.ParseFromString(*answer)) ThrowStream("Unable to send deserialize response").raise();
    if (!reply.IsInitialized()) ThrowStream("Reply is not initilialized").raise();
    if (reply.messagetype() != request.messagetype()) {
      (ThrowStream("wrong reply type ") << static_cast<int>(reply.messagetype())).raise();
    }
    return reply;
  } catch (...) {
    (ThrowStream("sendRequest(") << static_cast<int>(request.messagetype()) << ") failed: " << CurrentExceptionText())
        .raise();
  }
}

void QuorCompositorClient::InitiateConnection() {
  try {
    LogStream(LogLevel::Debug, "Trying to connect to service, pid: ") << processId_;
    const CompositorServiceReply reply = sendRequest(processRequest(NEW_CLIENT), kNewClientTimeoutMs);
    if (!reply.wassuccessful()) {
      if (reply.responsedetail() == CompositorServiceReply::SERVICE_ALREADY_IN_USE) {
        LogStream(LogLevel::Debug, "Client PID already known to compositor, ignoring.");
      } else {
        LogStream(LogLevel::Debug, "Unable to connect to compositor");
        return;
      }
    }
    WarnError(refreshAdapterId(nullptr), "Unable to refresh adapter id");
    readdLayers();
    connected_.store(true);
    LogStream(LogLevel::Debug, "Connection to service succeeded!");
    status_.store(0);
  } catch (...) {
    LogStream(LogLevel::Error, "InitiateConnection: ") << CurrentExceptionText();
  }
}

QuorPublic::ErrorCode QuorCompositorClient::refreshAdapterId(AdapterId* out) {
  try {
    CompositorClientRequest request;
    request.set_messagetype(GET_ADAPTER_ID);
    const CompositorServiceReply reply = sendRequest(request, kAdapterTimeoutMs);
    if (!reply.wassuccessful()) ThrowStream("IPC failed").raise();
    const std::string& bytes = reply.responsestring();
    if (bytes.size() != kAdapterReplySize) {
      (ThrowStream("Invalid adapter byte size: ") << bytes.size() << " instead of " << kAdapterReplySize).raise();
    }
    AdapterId id{};
    static_assert(sizeof(AdapterId) == 8);
    std::memcpy(&id, bytes.data(), sizeof id);
    auto adapter = adapter_.lock();
    *adapter = id;
    if (out) *out = id;
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Failed to request compositor adapter ID: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

void QuorCompositorClient::handleLoss() {
  connected_.store(false);
  // A render thread blocked on the frame signal would otherwise wait for a
  // compositor that no longer signals.
  while (frameSync_.isWaiting()) {
    frameSync_.signal();
    std::this_thread::yield();
  }
  {
    auto table = layers_.lock();
    for (auto& [id, layer] : table->layers) {
      RegionSwapLock lock(*layer->view);
      lock.forceRelease();
      // The client alone writes writeIndex: a value that is neither buffer
      // (a stray write) is put back to buffer 0, under the lock the
      // compositor reads it with. Left for a later loss if the lock is busy.
      if (LoadWriteIndex(*layer->view) > 1 && lock.lockFor(kSwapLockLimit)) {
        StoreWriteIndex(*layer->view, 0);
        lock.unlock();
      }
    }
  }
  adapter_.lock()->reset();
}

void QuorCompositorClient::heartbeatLoop() {
  bool lost = false;
  InitiateConnection();
  while (running_.load()) {
    try {
      if (lost) {
        handleLoss();
        lost = false;
      }
      const int64_t start = SteadyNowNs();
      do {
        std::this_thread::sleep_for(kHeartbeatStep);
        if (!running_.load() || regionLost_.load()) break;
      } while (SteadyNowNs() - start < kHeartbeatPeriodNs);
      if (!running_.load()) break;
      if (regionLost_.exchange(false)) {
        // The render thread found a region that hands over no frame: the
        // loss handling frees its lock word and repairs it, and the
        // reconnection announces the layers again.
        status_.store(static_cast<int32_t>(ErrorCode::UnknownError));
        lost = true;
        continue;
      }
      if (!connected_.load()) {
        InitiateConnection();
        continue;
      }
      const CompositorServiceReply reply = sendRequest(processRequest(HEARTBEAT), kHeartbeatTimeoutMs);
      if (!reply.wassuccessful()) {
        if (reply.responsedetail() == CompositorServiceReply::CLIENT_NOT_CURRENT) {
          status_.store(static_cast<int32_t>(ErrorCode::Compositor_DisconnectedFromRuntime));
          lost = true;
        } else {
          ThrowStream("Hearbeat response unsuccessful").raise();
        }
      }
    } catch (...) {
      LogStream(LogLevel::Error, "Compositor client heartbeat error: ") << CurrentExceptionText();
      status_.store(static_cast<int32_t>(ErrorCode::UnknownError));
      lost = true;
    }
  }
}

void QuorCompositorClient::noteUnusable(ClientLayerInfo& layer, const char* why) {
  if (!layer.noteUnusable(SteadyNowNs(), kRegionUnusableNs)) return;
  LogStream(LogLevel::Error, "The region of layer ")
      << layer.guid << " handed over no frame for " << kRegionUnusableNs / 1'000'000 << " ms (" << why
      << "): handling it as a lost connection";
  regionLost_.store(true);
}

void QuorCompositorClient::flip(const std::vector<std::shared_ptr<ClientLayerInfo>>& layers) {
  for (const auto& layer : swapBuffers(layers)) noteUnusable(*layer, "swapLock held");
}

std::vector<std::shared_ptr<ClientLayerInfo>> swapBuffers(const std::vector<std::shared_ptr<ClientLayerInfo>>& layers) {
  // One limit for the whole call, however many layers it flips.
  const auto deadline = std::chrono::steady_clock::now() + kSwapLockLimit;
  std::vector<std::shared_ptr<ClientLayerInfo>> dropped;
  for (const auto& layer : layers) {
    RegionSwapLock lock(*layer->view);
    // The compositor holds the lock for one read of the buffer; a hold this
    // long means it hangs (or died holding it). A flip without the lock
    // would let it read the slots the next frame is copied into, so the
    // layer keeps its buffer and this frame is lost.
    if (!lock.lockUntil(deadline)) {
      LogStream(LogLevel::Warning, "swapLock of layer ")
          << layer->guid << " held for more than " << kSwapLockLimit.count() << " ms; frame dropped";
      dropped.push_back(layer);
      continue;
    }
    StoreWriteIndex(*layer->view, static_cast<uint8_t>((LoadWriteIndex(*layer->view) - 1) & 1));
    lock.unlock();
    layer->noteFlipped();
  }
  logClientFrameIncrement();
  return dropped;
}

}  // namespace Quor
