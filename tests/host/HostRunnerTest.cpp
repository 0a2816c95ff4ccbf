// The engine's frame loop against a plug-in that records every call: which
// thread made it, in which order, and whether a call of the script thread
// ever ran while a render-thread callback was running.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/host/HostRunner.h"
#include "tools/host/UnityHost.h"

namespace {

using namespace QuorHost;

struct Call {
  std::string what;
  std::string thread;
  int32_t layer = 0;
  uint64_t poseId = 0;
};

std::mutex gMutex;
std::vector<Call> gCalls;
std::atomic<int> gInCallback{0};
std::atomic<int> gOverlaps{0};
uint64_t gWaits = 0;  // render thread only
bool gPosesDelivered = true;  // false: every last pose has frameId 0
IUnityInterfaces* gInterfaces = nullptr;

void Reset(bool posesDelivered) {
  std::lock_guard lock(gMutex);
  gCalls.clear();
  gWaits = 0;
  gOverlaps.store(0);
  gPosesDelivered = posesDelivered;
}

std::string ThreadName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

void Record(const std::string& what, int32_t layer = 0, uint64_t poseId = 0) {
  std::lock_guard lock(gMutex);
  gCalls.push_back({what, ThreadName(), layer, poseId});
}

// A call of the script thread: none may overlap a render-thread callback.
void Script(const std::string& what, int32_t layer = 0, uint64_t poseId = 0) {
  if (gInCallback.load() != 0) ++gOverlaps;
  Record(what, layer, poseId);
}

IUnityGraphics* Graphics() {
  return static_cast<IUnityGraphics*>(gInterfaces->GetInterface(kUnityGraphicsGUID));
}

void UNITY_INTERFACE_API OnDeviceEvent(UnityGfxDeviceEventType event) {
  Script("event " + std::to_string(static_cast<int>(event)));
}

void UNITY_INTERFACE_API Load(IUnityInterfaces* interfaces) {
  gInterfaces = interfaces;
  Script("load");
  Graphics()->RegisterDeviceEventCallback(OnDeviceEvent);
}
void UNITY_INTERFACE_API Unload() {
  Script("unload");
  Graphics()->UnregisterDeviceEventCallback(OnDeviceEvent);
}
void DestroyResources() { Script("destroyResources"); }
void ResetState() { Script("resetState"); }
Quor_ErrorCode IsCompositorReady(bool* ready) {
  Script("isCompositorReady");
  *ready = true;
  return Quor_ErrorCode_None;
}
int32_t GetLayer(const LayerCreateInfo* info) {
  Script("getLayerForCreateInfo");
  return info->type == 0 ? 1 : 2;
}
void GetIdealSize(int32_t layer, int32_t* size) {
  Script("getIdealLayerDimensions", layer);
  size[0] = 64;
  size[1] = 32;
}
void SetLeft(int32_t layer, void*) { Script("setLeftEyeTexture", layer); }
void SetRight(int32_t layer, void*) { Script("setRightEyeTexture", layer); }
void SetPose(int32_t layer, const Pose* pose) { Script("setPoseForSubmit", layer, pose->frameId); }
Pose LastPose() {
  Pose pose{};
  {
    std::lock_guard lock(gMutex);
    pose.frameId = gPosesDelivered ? gWaits : 0;
  }
  Script("getLastPose");
  return pose;
}
void UNITY_INTERFACE_API Submit(int layer) {
  ++gInCallback;
  Record("submit", layer);
  --gInCallback;
}
void UNITY_INTERFACE_API WaitForRenderPose(int) {
  ++gInCallback;
  {
    std::lock_guard lock(gMutex);
    ++gWaits;
  }
  Record("wait");
  --gInCallback;
}
UnityRenderingEvent SubmitPtr() { return Submit; }
UnityRenderingEvent WaitPtr() { return WaitForRenderPose; }

const PluginExports kPlugin{Load,    Unload,   DestroyResources, ResetState, IsCompositorReady, GetLayer, GetIdealSize,
                           SetLeft, SetRight, SetPose,          LastPose,   SubmitPtr,         WaitPtr};

HostStats RunHost(HostOptions options) {
  options.renderer = kUnityGfxRendererD3D11;
  options.quiet = true;
  UnityHost host(options.renderer);
  std::atomic<bool> stop{false};
  HostRunner runner(options, kPlugin, host, nullptr);
  return runner.run(stop);
}

int Count(const std::string& what) {
  std::lock_guard lock(gMutex);
  int n = 0;
  for (const Call& call : gCalls) n += call.what == what;
  return n;
}

TEST(HostRunner, CallsThePluginFromTheEnginesThreadsInTheEnginesOrder) {
  Reset(true);
  const PluginExports& plugin = kPlugin;
  HostOptions options;
  options.renderer = kUnityGfxRendererD3D11;
  options.layers = {0, 65536};
  options.frames = 4;
  options.quiet = true;
  options.actions = {{2, HostAction::BeforeReset}};
  UnityHost host(options.renderer);
  std::atomic<bool> stop{false};
  HostStats stats;
  {
    HostRunner runner(options, plugin, host, nullptr);
    stats = runner.run(stop);
  }
  EXPECT_EQ(stats.frames, 4u);
  EXPECT_EQ(gOverlaps.load(), 0) << "the script thread called the plug-in during a render-thread callback";
  ASSERT_FALSE(gCalls.empty());
  EXPECT_EQ(gCalls.front().what, "load");
  EXPECT_EQ(gCalls.back().what, "unload");
  EXPECT_EQ(host.registeredCallbacks(), 0u);

  std::vector<std::string> renderCalls;
  uint64_t waits = 0, lastSetPose[3] = {~0ull, ~0ull, ~0ull};
  bool setSinceSubmit[3] = {false, false, false};
  int events = 0;
  for (const Call& call : gCalls) {
    const bool render = call.what == "submit" || call.what == "wait";
    EXPECT_EQ(call.thread, render ? "HostRender" : "HostScript") << call.what;
    if (render) renderCalls.push_back(call.what + (call.what == "submit" ? " " + std::to_string(call.layer) : ""));
    if (call.what == "setPoseForSubmit") {
      // The pose of the last wait, handed over before the next submission.
      EXPECT_EQ(call.poseId, waits);
      lastSetPose[call.layer] = call.poseId;
      setSinceSubmit[call.layer] = true;
    }
    if (call.what == "submit") {
      EXPECT_TRUE(setSinceSubmit[call.layer]) << "layer " << call.layer << " submitted without its pose";
      EXPECT_EQ(lastSetPose[call.layer], waits);
      setSinceSubmit[call.layer] = false;
    }
    if (call.what == "wait") ++waits;
    if (call.what.rfind("event ", 0) == 0) {
      ++events;
      EXPECT_EQ(call.what, "event " + std::to_string(kUnityGfxDeviceEventBeforeReset));
      EXPECT_EQ(waits, 2u) << "the event before frame 2 came at another time";
    }
  }
  EXPECT_EQ(events, 1);
  // Each frame: both layers' submissions, in order, then one wait; the
  // first frame has no pose yet and only waits.
  std::vector<std::string> expected{"wait"};
  for (int frame = 1; frame < 4; ++frame) expected.insert(expected.end(), {"submit 1", "submit 2", "wait"});
  EXPECT_EQ(renderCalls, expected);
}

// Frames rendered from a pose the plug-in never delivered are not submitted.
TEST(HostRunner, SubmitsNothingRenderedWithoutAPose) {
  Reset(false);
  HostOptions options;
  options.layers = {0, 65536};
  options.frames = 5;
  const HostStats stats = RunHost(options);
  EXPECT_EQ(Count("wait"), 5);
  EXPECT_EQ(Count("submit"), 0);
  EXPECT_EQ(stats.submits, 0u);
  EXPECT_EQ(stats.unposedFrames, 10u);
}

// Waits that come back at once with a pose (a compositor that does not pace,
// or is away) leave the engine at its own refresh of about 90 frames a
// second instead of spinning.
TEST(HostRunner, KeepsItsRefreshWhenWaitsReturnAtOnce) {
  Reset(true);
  HostOptions options;
  options.frames = 30;
  const HostStats stats = RunHost(options);
  EXPECT_EQ(Count("submit"), 29);
  // 30 frames of at least 11.1 ms each; spinning takes a few ms in all.
  EXPECT_GE(stats.seconds, 30 * 0.0111 * 0.95);
}

}  // namespace

namespace {

using namespace QuorHost;

std::atomic<int> gSlowWaits{0};
std::atomic<int> gSlowReadies{0};
// The third wait and the second readiness query take their time.
void UNITY_INTERFACE_API SlowWait(int) {
  if (++gSlowWaits == 3) std::this_thread::sleep_for(std::chrono::milliseconds(40));
}
UnityRenderingEvent SlowWaitPtr() { return SlowWait; }
Quor_ErrorCode SlowReady(bool* ready) {
  if (++gSlowReadies == 2) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  *ready = true;
  return Quor_ErrorCode_None;
}

TEST(HostRunner, TimesTheLongestOfEachCall) {
  gSlowWaits = 0;  // counted from this run's first call, also when the test runs again
  gSlowReadies = 0;
  PluginExports plugin{Load,   Unload,  DestroyResources, ResetState, SlowReady, GetLayer,  GetIdealSize,
                       SetLeft, SetRight, SetPose,          LastPose,   SubmitPtr, SlowWaitPtr};
  HostOptions options;
  options.frames = 5;
  options.quiet = true;
  UnityHost host(options.renderer);
  std::atomic<bool> stop{false};
  HostStats stats;
  {
    HostRunner runner(options, plugin, host, nullptr);
    stats = runner.run(stop);
  }
  EXPECT_GE(stats.calls.longestMs(QuorHost::Call::WaitForRenderPose), 40);
  EXPECT_GE(stats.calls.longestMs(QuorHost::Call::isCompositorReady), 25);
  EXPECT_LT(stats.calls.longestMs(QuorHost::Call::Submit), 25) << "a slow call was counted for another";
  EXPECT_GE(stats.calls.longestMs(QuorHost::Call::UnityPluginUnload), 0);
  EXPECT_LT(stats.calls.longestMs(QuorHost::Call::resetState), 0) << "never called";
  const std::string summary = stats.summary();
  EXPECT_NE(summary.find("quor-host: longest calls: UnityPluginLoad "), std::string::npos) << summary;
  EXPECT_EQ(summary.find("resetState"), std::string::npos) << summary;
}

}  // namespace
