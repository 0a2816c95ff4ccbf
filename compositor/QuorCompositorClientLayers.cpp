// The layers of the compositor client: creation and re-announcement.
#include <cstring>
#include <utility>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/RandomUuid.h"
#include "compositor/QuorCompositorClient.h"

namespace Quor {

// Creation and re-announcement both build their message here, so a layer is announced again with
// the same guid and settings it was created with.
CompositorClientRequest QuorCompositorClient::layerRequest(const std::string& guid,
                                                           const CompositorLayerCreateInfo& settings) const {
  CompositorClientRequest request = processRequest(NEW_CLIENT);
  request.set_clientguid(guid);
  auto* info = request.mutable_clientinfo();
  info->set_protocolversion(kProtocolVersion);
  info->set_clienttype(static_cast<CompositorClientType>(settings.clientType));
  info->set_clientapi(DIRECTX);
  info->set_disabletimewarp(settings.disableTimeWarp);
  info->set_disableblending(settings.disableBlending);
  info->set_disablefading(settings.disableFading);
  info->set_disabledistortion(settings.disableDistortion);
  return request;
}

// Asks the compositor for a layer under a fresh guid, maps the region it names and enters the
// layer in the table last. A failure before that leaves no entry and does not write `out`.
QuorPublic::ErrorCode QuorCompositorClient::CreateLayer(const CompositorLayerCreateInfo& settings, LayerResult* out) {
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  try {
    const std::string guid = RandomUuidString();
    LogStream(LogLevel::Debug, "Creating a layer of type: ") << settings.clientType << " with guid: " << guid;
    // The message cannot carry a type outside the protocol's list (the
    // compositor could not read it), so such a layer goes no further.
    if (!CompositorClientType_IsValid(settings.clientType)) {
      (ThrowStream("Invalid layer type: ") << settings.clientType).raise();
    }

    const CompositorServiceReply reply = sendRequest(layerRequest(guid, settings), kNewClientTimeoutMs);
    if (!reply.wassuccessful()) {
      // Here an existing layer is a failure, unlike in readdLayers, because this client has no
      // region mapped for it yet.
      if (reply.responsedetail() == CompositorServiceReply::SERVICE_ALREADY_IN_USE) {
        ThrowStream("Layer already exists within compositor, skipping.").raise();
      }
      ThrowStream("Service refused connection").raise();
    }
    // The echoed guid ties the reply to this request, so a region belonging to another layer is
    // not mapped.
    if (reply.responsestring() != guid) {
      (ThrowStream("Service did not reply with requested guid ") << guid << ": " << reply.responsestring()).raise();
    }
    const std::string& name = reply.sharedmemaddr();
    if (name.empty()) (ThrowStream("No mem location returned for client: ") << guid).raise();

    auto region = OpenSharedMemory(name, kLayerRegionSize, false);
    // The size is checked before the memory is read as a layer region; a smaller one would be read
    // past its end.
    region->CheckSize(kLayerRegionSize, region->size());
    auto layer = std::make_shared<ClientLayerInfo>(std::move(region), guid, settings);

    // Both values are copied out of shared memory once, so the numbers checked are the ones stored
    // and returned. A region giving 0 by 1200 is refused.
    const int32_t width = layer->view->idealWidth;
    const int32_t height = layer->view->idealHeight;
    if (width < 1 || height < 1) (ThrowStream("Invalid resolution: ") << width << ", " << height).raise();
    // The size is held per client, not per layer: the newest layer sets it for textures made
    // afterwards.
    renderWidth_ = width;
    renderHeight_ = height;

    // One frame signal serves the whole client. It is named after the guid of the first layer that
    // gets this far, and later layers reuse it.
    if (!frameSync_.isValid()) frameSync_ = CreateSyncSignal(guid + "_frameSync");

    int32_t id = 0;
    {
      // The lock is taken only for the insertion, not during the round trip above. Ids count up
      // from 1 and are not reused.
      auto table = layers_.lock();
      id = table->nextLayerId;
      table->layers[id] = std::move(layer);
      table->nextLayerId = id + 1;
    }
    *out = LayerResult{id, width, height};
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "CreateLayer: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

// The copy is made under the table lock, which keeps the layer, and with it the mapping, in place
// meanwhile.
Optional<LayerRegion> QuorCompositorClient::layerRegion(int32_t layerId) {
  auto table = layers_.lock();
  auto found = table->layers.find(layerId);
  if (found == table->layers.end()) return {};
  LayerRegion copy;
  std::memcpy(&copy, found->second->view, sizeof copy);
  return copy;
}

// Holds the table lock across all round trips, so submissions and new layers wait until it ends.
// With a timeout of 1000 ms each, three layers can take about 3 seconds. The first refusal throws
// and leaves the remaining layers unannounced.
void QuorCompositorClient::readdLayers() {
  auto table = layers_.lock();
  for (const auto& [id, layer] : table->layers) {
    LogStream(LogLevel::Debug, "Re-adding layer for pid ") << processId_ << ": " << layer->guid;
    const CompositorServiceReply reply = sendRequest(layerRequest(layer->guid, layer->settings), kNewClientTimeoutMs);
    if (reply.wassuccessful()) {
      if (reply.responsestring() != layer->guid) {
        (ThrowStream("Service did not reply with requested guid: ") << layer->guid).raise();
      }
      // The layer keeps the region it mapped at creation.
    } else if (reply.responsedetail() == CompositorServiceReply::SERVICE_ALREADY_IN_USE) {
      // The compositor still knows this layer, so nothing needs to be added and the loop
      // continues.
      LogStream(LogLevel::Debug, "Layer already exists within compositor.");
    } else {
      ThrowStream("Service refused connection").raise();
    }
  }
}

}  // namespace Quor
