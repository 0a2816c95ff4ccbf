// The module's client of the compositor service.
//
// It registers the host process with the compositor, keeps that registration
// alive from its "CompositorHeartbeat" thread, learns the compositor's
// graphics adapter and re-announces its layers after a loss; each layer is a
// shared-memory region the compositor made (QuorCompositorClientLayers.cpp).
// The render thread submits frames into shared textures and waits for the
// compositor's frame signal (QuorCompositorClientFrames.cpp). The head pose
// to render with comes from the client's own headset client.
//
// Lock order: the layer table, then the adapter; nothing else nests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/errors/ErrorCode.h"
#include "common/platform/Exclusive.h"
#include "common/platform/Optional.h"
#include "compositor/ClientLayerInfo.h"
#include "compositor/CompositorTypes.h"
#include "compositor/ICompositorClient.h"
#include "ipc/RemoteRequester.h"
#include "ipc/SyncSignal.h"
#include "render/core/AdapterId.h"
#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"
#include "ipc/contracts/Versions.h"

namespace Quor {

class ClientHeadset;
struct RenderContext;
class IFence;

class QuorCompositorClient final : public ICompositorClient {
 public:
  using ErrorCode = QuorPublic::ErrorCode;

  static constexpr int64_t kNewClientTimeoutMs = 1000;
  static constexpr int64_t kHeartbeatTimeoutMs = 50;
  static constexpr int64_t kAdapterTimeoutMs = 50;
  static constexpr uint32_t kFrameSyncWaitMs = 200;
  // A layer region that hands over no frame for this long (its swap lock
  // stays held, its writeIndex is impossible) counts as a lost connection.
  static constexpr int64_t kRegionUnusableNs = 1'000'000'000;

  // Makes the headset client with ClientHeadset::make (a null one fails the
  // construction), then the client around it.
  static std::unique_ptr<QuorCompositorClient> make();

  // Takes over `headset` (never null), starts the heartbeat thread and
  // starts the headset client with the capability Orientation. Does not wait
  // for the compositor.
  explicit QuorCompositorClient(std::shared_ptr<ClientHeadset> headset);
  ~QuorCompositorClient() override;
  QuorCompositorClient(const QuorCompositorClient&) = delete;
  QuorCompositorClient& operator=(const QuorCompositorClient&) = delete;

  // ICompositorClient.
  ErrorCode CreateLayer(const CompositorLayerCreateInfo& settings, LayerResult* out) override;
  bool isConnected() const override { return connected_.load(); }
  ErrorCode submitGroup(const LayerSubmitInfo* infos, int count) override;
  ErrorCode WaitForRenderPose(Pose* out) override;

  // The connection status: 0 while healthy, else the code submissions return.
  ErrorCode status() const { return static_cast<ErrorCode>(status_.load()); }
  // The compositor's adapter, empty until a query succeeded.
  Optional<AdapterId> compositorAdapter();
  // A copy of a layer's region record; empty for an unknown id.
  Optional<LayerRegion> layerRegion(int32_t layerId);
  // The size of the shared render textures made from now on.
  int32_t renderWidth() const { return renderWidth_; }
  int32_t renderHeight() const { return renderHeight_; }

  // One round trip; throws "sendRequest(<type>) failed: ..." on failure. A
  // request without an answer yields an unsuccessful reply with detail NONE.
  CompositorServiceReply sendRequest(const CompositorClientRequest& request, int64_t timeoutMs);
  // Registers the process, refreshes the adapter, re-adds the layers. Never throws.
  void InitiateConnection();
  ErrorCode refreshAdapterId(AdapterId* out);

 private:
  struct LayerInfo {
    std::map<int32_t, std::shared_ptr<ClientLayerInfo>> layers;
    int32_t nextLayerId = 1;
  };
  // Restores the host's pipeline state when a submission returns.
  class StateGuard;

  CompositorClientRequest processRequest(MessageType type) const;
  CompositorClientRequest layerRequest(const std::string& guid, const CompositorLayerCreateInfo& settings) const;
  void readdLayers();
  void heartbeatLoop();
  void handleLoss();
  // Render thread: flips `layers` and, when a region has stayed unusable for
  // kRegionUnusableNs, hands the loss to the heartbeat thread.
  void flip(const std::vector<std::shared_ptr<ClientLayerInfo>>& layers);
  void noteUnusable(ClientLayerInfo& layer, const char* why);

  ErrorCode internalSubmit(const std::shared_ptr<ClientLayerInfo>& layer, int eye,
                           const QuorPublic::CompositorTexture* texture, const TextureBounds& bounds, const Pose& pose,
                           StateGuard& guard);
  void destroyRenderContext() noexcept;

  // In declaration order, as destruction needs it: the heartbeat thread is
  // joined first, the requester destroyed before the rendering state, the
  // layers (which unmap their regions) last.
  uint32_t processId_;
  Exclusive<LayerInfo> layers_;
  Exclusive<Optional<AdapterId>> adapter_;
  std::atomic<bool> wrongGpuLogged_{false};
  std::shared_ptr<ClientHeadset> headset_;
  std::unique_ptr<RenderContext> renderContext_;
  std::atomic<int32_t> status_{0};
  std::atomic<bool> running_{true};
  std::atomic<bool> connected_{false};
  // Set by the render thread when a layer region stayed unusable; the
  // heartbeat thread runs the loss handling for it.
  std::atomic<bool> regionLost_{false};
  std::unique_ptr<RemoteRequester> requester_;
  SyncSignal frameSync_;
  int32_t renderWidth_ = 0;
  int32_t renderHeight_ = 0;
  std::function<void()> pendingSwap_;
  std::thread heartbeat_;
};

// Flips each layer's write buffer under its region's swap lock. A layer
// whose lock stays held past the limit keeps its buffer: its frame is
// dropped with a warning. Returns the layers that were not flipped.
std::vector<std::shared_ptr<ClientLayerInfo>> swapBuffers(const std::vector<std::shared_ptr<ClientLayerInfo>>& layers);

}  // namespace Quor
