// The frame path of the compositor client, on the host's render thread:
// copying the host's eye textures into textures shared with the compositor,
// the frame records, the buffer flip and the wait for the render pose.
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "common/config/Config.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Clock.h"
#include "common/platform/NotNull.h"
#include "common/trace/TraceHooks.h"
#include "compositor/QuorCompositorClient.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "compositor/RenderContext.h"
#include "headset/ClientHeadset.h"
#include "render/core/BackendFactory.h"
#include "render/core/IRenderPass.h"
#include "render/core/QuadMesh.h"
#include "render/core/Shader.h"

namespace Quor {

// Saves the host's pipeline state at the first eye of a group and restores it
// when the group returns, whatever way it returns.
class QuorCompositorClient::StateGuard {
 public:
  StateGuard() = default;
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;
  // A throwing RestoreState is logged here because an exception leaving a destructor would end the
  // host process. Without a cached backend there is nothing to restore.
  ~StateGuard() {
    if (!backend_) return;
    try {
      backend_->RestoreState();
    } catch (...) {
      LogStream(LogLevel::Error, "Error submitting: ") << CurrentExceptionText();
    }
  }
  bool empty() const noexcept { return backend_ == nullptr; }
  // CacheState runs before the backend is stored, so if it throws the guard stays empty and the
  // destructor does not restore a state that was never saved.
  void cache(std::shared_ptr<IRenderingBackend> backend) {
    backend->CacheState();
    backend_ = std::move(backend);
  }

 private:
  std::shared_ptr<IRenderingBackend> backend_;
};

// Copies the given eyes under the layer table lock, collects the layers that now have both eyes,
// then flips those at once or leaves the flip to WaitForRenderPose. Exceptions from the copy or
// flip end here as UnknownError.
QuorPublic::ErrorCode QuorCompositorClient::submitGroup(const LayerSubmitInfo* infos, int count) {
  logClientSubmit();
  // A negative count is as empty as 0 (and would otherwise be taken for a
  // group that submitted nothing).
  if (count <= 0) {
    LogStream(LogLevel::Warning, "Group submitted with layerCount set to 0.");
    return ErrorCode::API_InvalidArgument;
  }
  if (!infos) {
    LogStream(LogLevel::Warning, "QuorCompositorClient::submitGroup called with null");
    return ErrorCode::API_NullInPointer;
  }
  if (!connected_.load()) return ErrorCode::Compositor_DisconnectedFromRuntime;
  if (const int32_t current = status_.load(); current != 0) return static_cast<ErrorCode>(current);
  try {
    auto table = layers_.lock();
    std::vector<std::shared_ptr<ClientLayerInfo>> completed;
    completed.reserve(static_cast<size_t>(count));
    StateGuard guard;  // restores before the table is unlocked
    for (int i = 0; i < count; ++i) {
      const LayerSubmitInfo& info = infos[i];
      auto found = table->layers.find(info.layerId);
      // An unknown id drops only its own entry; the rest of the group goes on, and the result can
      // still be None.
      if (found == table->layers.end()) {
        LogStream(LogLevel::Warning, "Invalid layerId (") << info.layerId << ") provided to group submit.";
        continue;
      }
      const std::shared_ptr<ClientLayerInfo>& layer = found->second;
      // A null texture means this call does not bring that eye. The flags live in the layer, so a
      // left eye in one call and a right eye in the next still complete one frame.
      if (info.left.texture) {
        if (layer->leftSubmitted && !layer->rightSubmitted) {
          LogStream(LogLevel::Warning, "Multiple left buffers submitted without a right buffer");
        }
        const ErrorCode code = internalSubmit(layer, kLeftEye, info.left.texture, info.left.bounds, info.pose, guard);
        if (code != ErrorCode::None) return code;
        layer->leftSubmitted = true;
      }
      if (info.right.texture) {
        if (layer->rightSubmitted && !layer->leftSubmitted) {
          LogStream(LogLevel::Warning, "Multiple right buffers submitted without a left buffer");
        }
        const ErrorCode code = internalSubmit(layer, kRightEye, info.right.texture, info.right.bounds, info.pose, guard);
        if (code != ErrorCode::None) return code;
        layer->rightSubmitted = true;
      }
      // Only a full pair is flipped, since one flip switches the buffer for both eyes. Clearing
      // the flags starts the next pair.
      if (layer->leftSubmitted && layer->rightSubmitted) {
        completed.push_back(layer);
        layer->leftSubmitted = layer->rightSubmitted = false;
      }
    }
    if (!completed.empty()) {
      std::unique_ptr<IFence> fence;
      // The fence tells when the copies drawn so far are finished. With the setting off there is
      // no fence, and the flip follows immediately.
      if (GetConfigBool(ConfigKeys::COMPOSITOR_CLIENT_SYNC_SUBMIT, [] { return true; })) {
        fence = renderContext_->backend->createFence();
      }
      // Only one flip can be pending. Storing a second would overwrite the first and its layers
      // would miss their flip, so WaitForRenderPose has to run between two completed submissions.
      if (pendingSwap_) {
        LogStream(LogLevel::Warning, "Submit was called without signaling to swap compositor buffers.");
        return ErrorCode::API_CompositorNotSwapped;
      }
      if (!fence) {
        flip(completed);
      } else if (!fence->deferrable()) {
        fence->wait();
        fence.reset();
        flip(completed);
      } else {
        // The wait moves to WaitForRenderPose, which takes the fence first and then the flip. The
        // lambda owns the layers, so they stay alive until it has run.
        renderContext_->pendingFence = std::move(fence);
        pendingSwap_ = [this, layers = std::move(completed)] { flip(layers); };
      }
    }
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Error submitting: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

// Draws the host texture as a quad into the shared texture of the layer's current write buffer,
// then fills in that buffer's slot. The caller holds the layer table lock and sets the eye flags
// itself.
QuorPublic::ErrorCode QuorCompositorClient::internalSubmit(const std::shared_ptr<ClientLayerInfo>& layer, int eye,
                                                           const QuorPublic::CompositorTexture* texture,
                                                           const TextureBounds& bounds, const Pose& pose,
                                                           StateGuard& guard) {
  logInternalSubmit();
  // The first submitted texture decides the backend, and later submissions reuse it until
  // destroyRenderContext.
  if (!renderContext_) {
    std::shared_ptr<IRenderingBackend> backend = createBackendForTexture(*texture);
    if (!backend) return ErrorCode::Compositor_UnableToCreateDeviceAndContext;
    renderContext_ = std::make_unique<RenderContext>(NotNull<std::shared_ptr<IRenderingBackend>>(std::move(backend)).get());
  }
  RenderContext& context = *renderContext_;

  if (texture->graphicsAPI == 0) {
    // The value is copied and the adapter lock released at the end of this statement. Taking it
    // under the layer table lock follows the class's lock order.
    const Optional<AdapterId> compositor = *adapter_.lock();
    if (!compositor) {
      LogStream(LogLevel::Warning, "Compositor does not have adapter ID ready by submit");
      wrongGpuLogged_.store(false);
    } else if (context.backend->getAdapterId() != *compositor) {
      // The exchange logs a mismatch once instead of every frame; a later match, or an unknown
      // adapter, arms the message again.
      if (!wrongGpuLogged_.exchange(true)) LogStream(LogLevel::Error, "Client running on incorrect GPU for headset.");
      return ErrorCode::Compositor_DeviceMismatch;
    } else {
      wrongGpuLogged_.store(false);
    }
  }

  // Only the first eye of a group saves the state. Saving again later would record the state left
  // by this code's own drawing instead of the host's.
  if (guard.empty()) guard.cache(context.backend);

  LayerRegion& region = *layer->view;
  // The index is read once, so the texture drawn to and the slot written below belong to the same
  // buffer.
  const uint8_t buffer = LoadWriteIndex(region);
  if (eye != kLeftEye && eye != kRightEye) return ErrorCode::Compositor_NoEyeSpecifiedForSubmit;
  // The first access creates four empty texture pointers. The key is a weak pointer, so this map
  // does not keep a layer alive.
  RenderContext::LayerTextures& textures = context.sharedTextures[layer];
  if (buffer > 1) {
    // The bad index is noted before the throw so that a lasting failure can be treated as a lost
    // connection. It must not reach the two-element array below.
    noteUnusable(*layer, "impossible writeIndex");
    (ThrowStream("invalid texture index: ") << static_cast<int>(buffer)).raise();
  }

  std::shared_ptr<IRenderTexture>& shared = textures[buffer][eye - 1];
  // Textures are made on first use, at most four per layer: the right eye in buffer 1 uses
  // textures[1][1]. One that exists keeps its size even if renderWidth_ changes later.
  if (!shared) {
    shared = context.backend->createRenderTexture(renderWidth_, renderHeight_, SharedTextureAccess::Write);
    if (!shared) {
      LogStream(LogLevel::Error, "Unable to create shared render texture");
      return ErrorCode::Compositor_ErrorCreatingTexturesOnDevice;
    }
  }

  if (!context.entity) {
    context.entity = context.backend->createEntity();
    context.entity->setShader(Shader::PureTexture);
  }
  if (!context.camera) context.camera = context.backend->createCamera(glm::mat4(1.0f), Optional<glm::ivec4>());

  auto quad = context.quads.find(bounds);
  if (quad == context.quads.end()) {
    // OpenGL gets top and bottom exchanged: bounds with top 0 and bottom 1 are passed as 0, 1
    // elsewhere and as 1, 0 there. The mesh is cached by bounds, so steady bounds build it once.
    std::shared_ptr<IMesh> mesh = context.backend->api().api != kBackendApiOpenGL
                                      ? CreateQuadMesh(*context.backend, bounds.left, bounds.top, bounds.right, bounds.bottom)
                                      : CreateQuadMesh(*context.backend, bounds.left, bounds.bottom, bounds.right, bounds.top);
    quad = context.quads.emplace(bounds, std::move(mesh)).first;
  }
  context.entity->setMesh(quad->second);

  std::shared_ptr<ITexture> source = context.backend->createTextureFromPointer(*texture);
  if (!source) return ErrorCode::Compositor_UnableToUseTexture;
  context.entity->setTexture(std::move(source));

  {
    std::unique_ptr<IRenderPass> pass = shared->createRenderPass();
    pass->addCamera(context.camera);
    pass->addEntity(context.entity);
    pass->drawAndWait(false);
  }
  // The host texture is not kept past its copy.
  context.entity->setTexture(nullptr);

  // The slot is filled after the draw, and a failed copy returns earlier, leaving the old record
  // untouched.
  LayerSlot& slot = region.slots[LayerRegion::slotIndex(eye, buffer)];
  slot.timestampNs = SteadyNowNs();
  // The counter advances per eye, not per frame: if it stands at 10, the left eye gets 11 and the
  // right eye 12.
  slot.frameNumber = ++layer->frameCounter;
  slot.pose = ToRegionPose(pose);
  const SharedTextureInfo& info = shared->sharedInfo().value();
  static_assert(sizeof info.bytes == sizeof slot.sharedTextureInfo);
  std::memcpy(slot.sharedTextureInfo, info.bytes, sizeof slot.sharedTextureInfo);
  return ErrorCode::None;
}

// Finishes a deferred flip, waits for the compositor's frame signal and reads the head pose last,
// so the pose is as recent as possible.
QuorPublic::ErrorCode QuorCompositorClient::WaitForRenderPose(Pose* out) {
  try {
    const int64_t start = SteadyNowNs();
    logWaitForRenderPose_Start();
    int32_t waitResult = 0;
    if (renderContext_ && renderContext_->pendingFence) {
      // The fence is waited for before the flip; otherwise the compositor could be handed textures
      // whose copies are still running.
      std::unique_ptr<IFence> fence = std::move(renderContext_->pendingFence);
      fence->wait();
    }
    if (pendingSwap_) {
      auto swap = std::move(pendingSwap_);
      // A moved-from std::function has an unspecified state, so it is cleared explicitly. Doing so
      // before the call also keeps a throwing swap from blocking later submissions.
      pendingSwap_ = nullptr;
      swap();
    }
    if (connected_.load()) {
      // The render thread waits at most 200 ms in one call: time the deferred
      // fence and flip took (a swap lock held by a hanging peer) comes off
      // the frame wait.
      const int64_t spentMs = (SteadyNowNs() - start) / 1'000'000;
      // With 30 ms spent, 170 ms remain; with 250 ms spent, the budget is 0, where a plain
      // unsigned subtraction would wrap to a huge wait.
      const uint32_t budgetMs =
          spentMs >= kFrameSyncWaitMs ? 0u : kFrameSyncWaitMs - static_cast<uint32_t>(spentMs);
      // The result goes only to the trace, so a wait that times out still yields a pose.
      waitResult = static_cast<int32_t>(frameSync_.wait(budgetMs));
    }
    if (out) {
      Pose pose{};
      const ErrorCode code = headset_->GetHmdPose(&pose);
      if (code != ErrorCode::None) {
        logWaitForRenderPose_End(waitResult, SteadyNowNs() - start);
        return code;
      }
      *out = pose;
    }
    logWaitForRenderPose_End(waitResult, SteadyNowNs() - start);
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Error submitting: ") << CurrentExceptionText();
    // The short sleep keeps a host that calls this in a loop from spinning while it keeps failing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ErrorCode::UnknownError;
  }
}

// Releases the rendering objects between saving and restoring the host's pipeline state. It does
// nothing if no submission ever made a context.
void QuorCompositorClient::destroyRenderContext() noexcept {
  if (!renderContext_) return;
  std::unique_ptr<RenderContext> context = std::move(renderContext_);
  // This extra reference keeps the backend alive after the context is gone, so RestoreState can
  // still be called on it.
  std::shared_ptr<IRenderingBackend> backend = context->backend;
  bool cached = false;
  try {
    backend->CacheState();
    cached = true;
  } catch (...) {
    LogStream(LogLevel::Error, "~QuorCompositorClient: ") << CurrentExceptionText();
  }
  context->entity.reset();
  context->camera.reset();
  context->quads.clear();
  context->pendingFence.reset();
  context->sharedTextures.clear();
  context.reset();
  // State is restored only if it was saved; the objects are released in either case.
  if (cached) {
    try {
      backend->RestoreState();
    } catch (...) {
      LogStream(LogLevel::Error, "~QuorCompositorClient: ") << CurrentExceptionText();
    }
  }
}

}  // namespace Quor
