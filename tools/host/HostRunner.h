// The engine's frame loop: a script thread that talks to the plug-in's
// exports and a render thread that draws the eyes and issues the two
// render-thread callbacks.
//
// The two threads take turns, one frame at a time: the script thread never
// changes the plug-in's table or a layer record while a callback may run,
// as the plug-in requires of its host.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tools/host/EyeWorker.h"
#include "tools/host/HostDevice.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostStats.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/TestScene.h"
#include "tools/host/UnityHost.h"

namespace QuorHost {

class HostRunner {
 public:
  // `device` may be null: the eyes then get no textures.
  HostRunner(const HostOptions& options, const PluginExports& plugin, UnityHost& host, HostDevice* device);
  ~HostRunner();
  HostRunner(const HostRunner&) = delete;
  HostRunner& operator=(const HostRunner&) = delete;

  // Loads the plug-in, runs frames until the options or `stop` end them,
  // unloads it. Returns the statistics.
  HostStats run(const std::atomic<bool>& stop);

 private:
  struct Layer {
    int32_t type = 0;
    int32_t id = -1;
    int width = 0, height = 0;
    ID3D11Texture2D* texture[2] = {nullptr, nullptr};
    std::vector<uint32_t> pixels[2];  // only where a texture's rows cannot be drawn in place
    std::optional<TestScene> scene;
    uint64_t drawnFrames = 0;  // an overlay's panel never changes: drawn once
  };

  void scriptThread(const std::atomic<bool>& stop);
  void renderThread();
  void prepareFrame(uint64_t frame);
  void act(HostAction action, uint64_t frame);
  void forgetLayers();
  void releaseTextures(Layer& layer);
  void renderFrame();
  void drawLayer(Layer& layer, SceneKind kind);
  void say(const char* format, ...);
  template <class F>
  decltype(auto) timed(Call call, F&& body) {
    return stats_.calls.time(call, std::forward<F>(body));
  }
  Pose lastPose() {
    return timed(Call::getLastPose, [&] { return plugin_.getLastPose(); });
  }

  const HostOptions& options_;
  const PluginExports& plugin_;
  UnityHost& host_;
  HostDevice* device_;
  std::vector<Layer> layers_;
  HostStats stats_;
  EyeWorker rightEye_;
  std::optional<bool> ready_;  // the last answer of isCompositorReady (empty: no client)
  bool readyKnown_ = false;

  // The hand-over between the two threads: the script thread posts a frame,
  // the render thread finishes it.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool framePosted_ = false;
  bool quit_ = false;
  uint64_t frame_ = 0;
  Pose renderPose_{};
  // How the render thread's last frame went, for the script thread's pacing.
  bool frameSubmitted_ = false;
  bool frameWaitedLittle_ = false;
};

}  // namespace QuorHost
