// The module-wide state of the plug-in and the work behind its exports.
//
// Threads: the host's script thread calls everything but the two render
// callbacks, which run on its render thread. Only the last pose has a lock;
// the host must not change the table, a layer record or the client while a
// render callback may run.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "IUnityGraphics.h"
#include "compositor/ICompositorClient.h"
#include "plugin/ErrorRun.h"
#include "plugin/PluginLayer.h"

namespace Quor {

class PluginState {
 public:
  // Makes a compositor client, or throws when none can be made.
  using ClientFactory = std::function<std::unique_ptr<ICompositorClient>()>;

  explicit PluginState(ClientFactory makeClient = MakeCompositorClient);
  PluginState(const PluginState&) = delete;
  PluginState& operator=(const PluginState&) = delete;
  // Process exit: the client goes as in destroyResources, then the table.
  ~PluginState();

  void load(IUnityInterfaces* interfaces, IUnityGraphicsDeviceEventCallback callback);
  void unload(IUnityGraphicsDeviceEventCallback callback);
  void handleDeviceEvent(UnityGfxDeviceEventType event);
  void destroyResources();
  void resetState();
  // The process is ending and the system has already ended every other
  // thread: the client is let go without its teardown, which would wait for
  // its threads (and for locks they may have held) forever. The system takes
  // back what it held; the services notice its silence as for a killed host.
  void abandonClient() noexcept;

  QuorPublic::ErrorCode isCompositorReady(bool* outReady) const;
  // The flags of `info` are read as bytes, any but 0 being true.
  int32_t getLayerForCreateInfo(const LayerCreateInfo& info);
  PluginLayer* findLayer(int32_t layerId);

  // The per-layer calls of the host: unknown ids and null outputs are ignored.
  void getIdealLayerDimensions(int32_t layerId, int32_t* outSize);
  void setLeftEyeTexture(int32_t layerId, void* nativeTexture);
  void setRightEyeTexture(int32_t layerId, void* nativeTexture);
  void setPoseForSubmit(int32_t layerId, const Pose* pose);

  void submit(int32_t layerId);
  void waitForRenderPose();
  Pose lastPose() const;

 private:
  // A Direct3D 11 renderer gets a new client; the table, made for the one it
  // replaces, is emptied once the new one is installed and the old one gone.
  void initGraphics();
  // The runs of the client that goes end with it.
  void endErrorRuns();

  ClientFactory makeClient_;
  IUnityGraphics* graphics_ = nullptr;
  int32_t renderer_ = kUnityGfxRendererNull;
  std::unique_ptr<ICompositorClient> client_;
  LayerTable layers_;
  // The callbacks' error lines: once per run of the same code. Render thread,
  // and the script thread when the client goes (never while a callback runs).
  ErrorRun submitErrors_{"[QUOR Native] Error submitting: "};
  ErrorRun waitErrors_{"[QUOR Native] Error WaitForRenderPose: "};

  mutable std::mutex lastPoseMutex_;
  Pose lastPose_{};
};

}  // namespace Quor
