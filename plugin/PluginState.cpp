#include "plugin/PluginState.h"

#include <cstring>
#include <utility>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ErrorCode.h"
#include "common/logging/LogStream.h"

namespace Quor {

namespace {
// Every line of the shell goes out at Debug, its error lines included.
LogStream ShellLog(const char* prefix) { return LogStream(LogLevel::Debug, prefix); }
constexpr const char* kUnity = "[QUOR Unity Native] ";
constexpr const char* kNative = "[QUOR Native] ";
}  // namespace

PluginState::PluginState(ClientFactory makeClient) : makeClient_(std::move(makeClient)) {}

PluginState::~PluginState() {
  try {
    destroyResources();
  } catch (...) {
  }
}

void PluginState::load(IUnityInterfaces* interfaces, IUnityGraphicsDeviceEventCallback callback) {
  ShellLog(kUnity) << "Plugin load...";
  {
    // The module stays mapped between an unload and the next load: a pose
    // of the previous load is no render pose for this one.
    std::lock_guard lock(lastPoseMutex_);
    lastPose_ = Pose{};
  }
  graphics_ = nullptr;
  if (interfaces && interfaces->GetInterface) {
    graphics_ = static_cast<IUnityGraphics*>(interfaces->GetInterface(kUnityGraphicsGUID));
  }
  if (graphics_ && graphics_->RegisterDeviceEventCallback) graphics_->RegisterDeviceEventCallback(callback);
  // The same work as the Initialize event: the host may never send it.
  handleDeviceEvent(kUnityGfxDeviceEventInitialize);
}

void PluginState::unload(IUnityGraphicsDeviceEventCallback callback) {
  ShellLog(kUnity) << "Plugin unload...";
  if (graphics_ && graphics_->UnregisterDeviceEventCallback) graphics_->UnregisterDeviceEventCallback(callback);
  destroyResources();
  graphics_ = nullptr;
}

void PluginState::handleDeviceEvent(UnityGfxDeviceEventType event) {
  switch (event) {
    case kUnityGfxDeviceEventInitialize:
      ShellLog(kUnity) << "kUnityGfxDeviceEventInitialize event happened";
      renderer_ = graphics_ && graphics_->GetRenderer ? graphics_->GetRenderer() : kUnityGfxRendererNull;
      initGraphics();
      break;
    case kUnityGfxDeviceEventShutdown:
      renderer_ = kUnityGfxRendererNull;
      destroyResources();
      break;
    case kUnityGfxDeviceEventBeforeReset:
      // A reset keeps the client, its layers and its shared textures.
      ShellLog(kUnity) << "kUnityGfxDeviceEventBeforeReset event happened";
      break;
    case kUnityGfxDeviceEventAfterReset:
      ShellLog(kUnity) << "kUnityGfxDeviceEventAfterReset event happened";
      break;
    default:
      break;
  }
}

void PluginState::initGraphics() {
  ShellLog(kUnity) << "Initializing graphics for renderer: " << renderer_;
  if (renderer_ != kUnityGfxRendererD3D11) return;  // an existing client is kept
  std::unique_ptr<ICompositorClient> client;
  try {
    client = makeClient_();
  } catch (...) {
    // Without a client the plug-in answers as for any other renderer.
    ShellLog(kNative) << "Unable to create the compositor client: " << CurrentExceptionText();
    return;
  }
  // The previous client, if any, goes after the new one is installed.
  std::swap(client_, client);
  if (client) endErrorRuns();
  client.reset();
  // Its layers went with it, and every client counts its layer ids from 1:
  // an entry kept for the old client would answer for an id the new one
  // hands to another layer (its frames would go there), and would answer
  // its own description with an id no layer has. The host asks again.
  layers_.clear();
}

void PluginState::destroyResources() {
  if (client_) endErrorRuns();
  client_.reset();
  layers_.clear();
}

void PluginState::endErrorRuns() {
  submitErrors_.end();
  waitErrors_.end();
}

void PluginState::abandonClient() noexcept { static_cast<void>(client_.release()); }

void PluginState::resetState() {
  destroyResources();
  initGraphics();
}

QuorPublic::ErrorCode PluginState::isCompositorReady(bool* outReady) const {
  if (!client_) return QuorPublic::ErrorCode::Connect_NotConnected;
  if (!outReady) return QuorPublic::ErrorCode::API_NullOutPointersOnly;
  *outReady = client_->isConnected();
  return QuorPublic::ErrorCode::None;
}

int32_t PluginState::getLayerForCreateInfo(const LayerCreateInfo& raw) {
  if (!client_) return -1;
  const LayerCreateInfo info = CanonicalLayerCreateInfo(raw);
  if (auto found = layers_.find(info); found != layers_.end()) return found->second.submit.layerId;

  LayerResult result{};
  QuorPublic::ErrorCode code = client_->CreateLayer(ToCompositorLayerCreateInfo(info), &result);
  if (code != QuorPublic::ErrorCode::None) {
    // Nothing is stored, so the next call with this description tries again.
    ShellLog(kNative) << "Error creating a layer: " << code;
    return -1;
  }
  layers_.try_emplace(info, result);
  return result.layerId;
}

PluginLayer* PluginState::findLayer(int32_t layerId) {
  for (auto& [key, layer] : layers_) {
    if (layer.submit.layerId == layerId) return &layer;
  }
  return nullptr;
}

void PluginState::getIdealLayerDimensions(int32_t layerId, int32_t* outSize) {
  if (!outSize) return;
  if (PluginLayer* layer = findLayer(layerId)) {
    outSize[0] = layer->idealWidth;
    outSize[1] = layer->idealHeight;
  }
}

void PluginState::setLeftEyeTexture(int32_t layerId, void* nativeTexture) {
  if (PluginLayer* layer = findLayer(layerId)) layer->left.texture = static_cast<ID3D11Texture2D*>(nativeTexture);
}

void PluginState::setRightEyeTexture(int32_t layerId, void* nativeTexture) {
  if (PluginLayer* layer = findLayer(layerId)) layer->right.texture = static_cast<ID3D11Texture2D*>(nativeTexture);
}

void PluginState::setPoseForSubmit(int32_t layerId, const Pose* pose) {
  if (!pose) return;  // nothing is ever read through a null pose
  if (PluginLayer* layer = findLayer(layerId)) std::memcpy(&layer->submit.pose, pose, sizeof(Pose));
}

void PluginState::submit(int32_t layerId) {
  if (!client_) return;
  PluginLayer* layer = findLayer(layerId);
  if (!layer) return;
  submitErrors_.record(client_->submitGroup(&layer->submit, 1));
}

void PluginState::waitForRenderPose() {
  if (!client_) return;
  Pose pose{};
  QuorPublic::ErrorCode code = client_->WaitForRenderPose(&pose);
  {
    // Whatever the wait left: the new pose, or zeros when it failed early.
    std::lock_guard lock(lastPoseMutex_);
    lastPose_ = pose;
  }
  waitErrors_.record(code);
}

Pose PluginState::lastPose() const {
  std::lock_guard lock(lastPoseMutex_);
  return lastPose_;
}

}  // namespace Quor
