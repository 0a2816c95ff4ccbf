#include "tools/host/HostRunner.h"

#include <pthread.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace QuorHost {

namespace {

using Clock = std::chrono::steady_clock;

// The engine's refresh when nothing paces it: a display at 90 Hz.
constexpr auto kIdleFrame = std::chrono::microseconds(11111);
// Timings kept for the statistics: the first 48 minutes at 90 Hz, so a host
// left running does not grow.
constexpr size_t kMaxSamples = size_t(1) << 18;

void Sample(std::vector<double>& samples, Clock::duration elapsed) {
  if (samples.size() < kMaxSamples) samples.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
}

bool AllZero(const Pose& pose) {
  static const Pose zero{};
  return std::memcmp(&pose, &zero, sizeof pose) == 0;
}

const char* LayerName(int32_t type) { return type == 0 ? "base" : "overlay"; }

}  // namespace

HostRunner::HostRunner(const HostOptions& options, const PluginExports& plugin, UnityHost& host, HostDevice* device)
    : options_(options), plugin_(plugin), host_(host), device_(device) {
  for (int32_t type : options_.layers) {
    layers_.emplace_back();
    layers_.back().type = type;
  }
}

HostRunner::~HostRunner() {
  for (auto& layer : layers_) releaseTextures(layer);
}

void HostRunner::say(const char* format, ...) {
  if (options_.quiet) return;
  std::va_list args;
  va_start(args, format);
  std::fputs("quor-host: ", stdout);
  std::vfprintf(stdout, format, args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  va_end(args);
}

HostStats HostRunner::run(const std::atomic<bool>& stop) {
  std::thread render([this] {
    pthread_setname_np(pthread_self(), "HostRender");
    renderThread();
  });
  std::thread script([this, &stop] {
    pthread_setname_np(pthread_self(), "HostScript");
    scriptThread(stop);
  });
  script.join();
  render.join();
  return stats_;
}

void HostRunner::scriptThread(const std::atomic<bool>& stop) {
  timed(Call::UnityPluginLoad, [&] { plugin_.UnityPluginLoad(host_.interfaces()); });
  const auto start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  uint64_t submittedFrames = 0;
  for (uint64_t frame = 0;; ++frame) {
    if (stop.load() || (options_.frames && frame >= *options_.frames) ||
        (options_.submittedFrames && submittedFrames >= *options_.submittedFrames) ||
        (options_.seconds && elapsed() >= *options_.seconds)) {
      break;
    }
    const auto frameStart = Clock::now();
    prepareFrame(frame);
    bool submitted = false, waitedLittle = false;
    {
      std::unique_lock lock(mutex_);
      frame_ = frame;
      framePosted_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return !framePosted_; });
      submitted = frameSubmitted_;
      waitedLittle = frameWaitedLittle_;
      ++stats_.frames;
    }
    if (submitted) ++submittedFrames;
    // A wait that did not wait (no compositor, no layer, a failed wait, a
    // signal already set) leaves the engine at its own refresh instead of
    // spinning. A late frame, whose wait found the signal set because the
    // frame took longer than a refresh, is past that point already and goes
    // on at once.
    if (!submitted || waitedLittle) std::this_thread::sleep_until(frameStart + kIdleFrame);
  }
  stats_.seconds = elapsed();
  stats_.memory = ReadResidentMemory();
  for (const auto& layer : layers_) {
    // The textures, and pixel buffers where they are drawn elsewhere.
    for (int eye = 0; eye < 2; ++eye) {
      stats_.eyeBufferBytes += layer.pixels[eye].size() * 4;
      if (layer.texture[eye]) stats_.eyeBufferBytes += size_t(layer.width) * layer.height * 4;
    }
  }
  // Always said, --quiet or not: whoever measures the frames (the demo)
  // stops counting here, before the unload and the exit take their time.
  std::printf("quor-host: frames ended after %llu frames%s\n", static_cast<unsigned long long>(stats_.frames),
              options_.unload ? ", unloading the plug-in" : "");
  std::fflush(stdout);
  if (options_.unload) timed(Call::UnityPluginUnload, [&] { plugin_.UnityPluginUnload(); });
  std::lock_guard lock(mutex_);
  quit_ = true;
  changed_.notify_all();
}

void HostRunner::act(HostAction action, uint64_t frame) {
  say("frame %llu: %s", static_cast<unsigned long long>(frame), ActionName(action));
  switch (action) {
    case HostAction::Shutdown:
      timed(Call::DeviceEvent, [&] { host_.sendDeviceEvent(kUnityGfxDeviceEventShutdown); });
      forgetLayers();
      break;
    case HostAction::BeforeReset:
      timed(Call::DeviceEvent, [&] { host_.sendDeviceEvent(kUnityGfxDeviceEventBeforeReset); });
      break;
    case HostAction::AfterReset:
      timed(Call::DeviceEvent, [&] { host_.sendDeviceEvent(kUnityGfxDeviceEventAfterReset); });
      break;
    case HostAction::Initialize:
      timed(Call::DeviceEvent, [&] { host_.sendDeviceEvent(kUnityGfxDeviceEventInitialize); });
      // A new client comes without the old one's layers: asked for again
      // (an entry the plug-in kept answers with its id at no cost).
      forgetLayers();
      break;
    case HostAction::ResetState:
      timed(Call::resetState, [&] { plugin_.resetState(); });
      forgetLayers();
      break;
    case HostAction::DestroyResources:
      timed(Call::destroyResources, [&] { plugin_.destroyResources(); });
      forgetLayers();
      break;
  }
}

void HostRunner::forgetLayers() {
  // The plug-in's table is gone: the ids the host holds are stale.
  for (auto& layer : layers_) layer.id = -1;
}

void HostRunner::releaseTextures(Layer& layer) {
  for (auto*& texture : layer.texture) {
    HostDevice::release(texture);
    texture = nullptr;
  }
}

void HostRunner::prepareFrame(uint64_t frame) {
  for (const auto& scheduled : options_.actions) {
    if (scheduled.frame == frame) act(scheduled.action, frame);
  }

  bool ready = false;
  Quor_ErrorCode code = timed(Call::isCompositorReady, [&] { return plugin_.isCompositorReady(&ready); });
  std::optional<bool> now;
  if (code == Quor_ErrorCode_None) now = ready;
  if (!readyKnown_ || now != ready_) {
    if (readyKnown_) ++stats_.readyChanges;
    readyKnown_ = true;
    ready_ = now;
    say("frame %llu: compositor ready: %s", static_cast<unsigned long long>(frame),
        !now ? "no client" : (*now ? "yes" : "no"));
  }
  if (!(now && *now)) ++stats_.notReadyFrames;

  if (frame > 0 && code == Quor_ErrorCode_None && AllZero(lastPose())) ++stats_.failedWaits;

  for (auto& layer : layers_) {
    if (layer.id != -1) continue;
    // Asked for at the start, as a scene loads, and again only once the
    // compositor is there: a request to an absent compositor waits for its
    // time-out on this thread.
    if (!(now && *now) && frame != 0) continue;
    LayerCreateInfo info;
    std::memset(&info, 0, sizeof info);
    info.type = layer.type;
    info.alphaMode = 0;  // Auto: the base layer opaque, overlays blended
    layer.id = timed(Call::getLayerForCreateInfo, [&] { return plugin_.getLayerForCreateInfo(&info); });
    if (layer.id == -1) {
      ++stats_.layerRequestsFailed;
      continue;
    }
    int32_t size[2] = {0, 0};
    timed(Call::getIdealLayerDimensions, [&] { plugin_.getIdealLayerDimensions(layer.id, size); });
    say("frame %llu: layer %s: id %d, ideal size %d x %d", static_cast<unsigned long long>(frame),
        LayerName(layer.type), layer.id, size[0], size[1]);
    if (size[0] < 1 || size[1] < 1) {
      layer.id = -1;
      continue;
    }
    if (size[0] != layer.width || size[1] != layer.height || !layer.scene) {
      releaseTextures(layer);
      layer.width = size[0];
      layer.height = size[1];
      layer.scene.emplace(size[0], size[1]);
      layer.drawnFrames = 0;
      for (int eye = 0; eye < 2; ++eye) {
        layer.pixels[eye].clear();
        if (device_) layer.texture[eye] = device_->createEyeTexture(size[0], size[1]);
      }
    }
  }

  renderPose_ = lastPose();
  if (options_.reportEvery && frame % options_.reportEvery == 0) {
    const Pose& p = renderPose_;
    say("frame %llu: render pose id %llu, time %llu, orientation %.4f %.4f %.4f %.4f, position %.3f %.3f %.3f",
        static_cast<unsigned long long>(frame), static_cast<unsigned long long>(p.frameId),
        static_cast<unsigned long long>(p.timestamp), p.orientation[0], p.orientation[1], p.orientation[2],
        p.orientation[3], p.position[0], p.position[1], p.position[2]);
    say("frame %llu: longest calls: %s", static_cast<unsigned long long>(frame), stats_.calls.takeRecent().c_str());
  }
  for (auto& layer : layers_) {
    if (layer.id == -1) continue;
    timed(Call::setLeftEyeTexture, [&] { plugin_.setLeftEyeTexture(layer.id, layer.texture[0]); });
    timed(Call::setRightEyeTexture, [&] { plugin_.setRightEyeTexture(layer.id, layer.texture[1]); });
    timed(Call::setPoseForSubmit, [&] { plugin_.setPoseForSubmit(layer.id, &renderPose_); });
  }
}

void HostRunner::renderThread() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return framePosted_ || quit_; });
    if (!framePosted_) return;
    renderFrame();
    framePosted_ = false;
    changed_.notify_all();
  }
}

void HostRunner::drawLayer(Layer& layer, SceneKind kind) {
  // The textures are mapped and unmapped on this thread, which owns the
  // device's context; the right eye is drawn on the worker meanwhile.
  const size_t rowBytes = size_t(layer.width) * 4;
  uint32_t* mapped[2] = {nullptr, nullptr};
  size_t pitch[2] = {0, 0};
  uint32_t* target[2];
  for (int eye = 0; eye < 2; ++eye) {
    if (device_ && layer.texture[eye]) mapped[eye] = device_->map(layer.texture[eye], &pitch[eye]);
    if (mapped[eye] && pitch[eye] == rowBytes) {
      target[eye] = mapped[eye];
    } else {
      // Padded rows (or no texture): drawn here, then copied row by row.
      layer.pixels[eye].resize(size_t(layer.width) * layer.height);
      target[eye] = layer.pixels[eye].data();
    }
  }
  rightEye_.start([&] { layer.scene->draw(kind, Eye::Right, renderPose_, frame_, target[1]); });
  layer.scene->draw(kind, Eye::Left, renderPose_, frame_, target[0]);
  rightEye_.wait();
  for (int eye = 0; eye < 2; ++eye) {
    if (!mapped[eye]) continue;
    if (target[eye] != mapped[eye]) {
      auto* rows = reinterpret_cast<uint8_t*>(mapped[eye]);
      for (int y = 0; y < layer.height; ++y) {
        std::memcpy(rows + pitch[eye] * y, target[eye] + size_t(layer.width) * y, rowBytes);
      }
    }
    device_->unmap(layer.texture[eye]);
  }
}

void HostRunner::renderFrame() {
  const auto start = Clock::now();
  bool submitted = false;
  // A frame rendered from a pose the plug-in never delivered (the runtime
  // away, the first frame) shows nothing the head did: it is not drawn or
  // submitted, and the compositor keeps showing the frame before.
  const bool posed = renderPose_.frameId != 0;
  if (!posed) {
    for (const auto& layer : layers_) stats_.unposedFrames += layer.id != -1;
  }
  for (auto& layer : layers_) {
    if (!posed) break;
    if (layer.id == -1 || !layer.scene) continue;
    const SceneKind kind = layer.type == 0 ? SceneKind::World : SceneKind::Overlay;
    if (kind == SceneKind::Overlay && layer.drawnFrames > 0) continue;
    drawLayer(layer, kind);
    ++layer.drawnFrames;
  }
  const auto drawn = Clock::now();
  for (auto& layer : layers_) {
    if (layer.id == -1 || !posed) continue;
    timed(Call::Submit, [&] { plugin_.getSubmitFunctionPtr()(layer.id); });
    ++stats_.submits;
    submitted = true;
  }
  const auto waitStart = Clock::now();
  if (submitted) {
    Sample(stats_.drawMs, drawn - start);
    Sample(stats_.submitMs, waitStart - drawn);
  }
  timed(Call::WaitForRenderPose, [&] { plugin_.getWfrpFunctionPtr()(0); });
  const auto waitEnd = Clock::now();
  Sample(stats_.waitMs, waitEnd - waitStart);
  frameSubmitted_ = submitted;
  frameWaitedLittle_ = waitEnd - waitStart < std::chrono::milliseconds(1);
}

}  // namespace QuorHost
