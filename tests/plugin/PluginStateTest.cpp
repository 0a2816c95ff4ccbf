// The shell's own logic over a compositor client whose answers the test
// scripts: the layer table, the setters, the two render callbacks, the last
// pose, the device events and the client's lifetime.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/PluginState.h"
#include "tests/support/LogCapture.h"
#include "tools/host/UnityHost.h"

namespace {

using QuorPublic::ErrorCode;
using QuorTest::LogCapture;

// What the scripted clients saw and what they answer. Shared by every client
// a factory makes, and outlives them, so a test can look after destruction.
struct Script {
  struct Created {
    int client;
    Quor::CompositorLayerCreateInfo settings;
  };
  struct Submitted {
    int client;
    int count;
    Quor::LayerSubmitInfo info;
    ID3D11Texture2D* left;
    ID3D11Texture2D* right;
  };

  std::deque<ErrorCode> createCodes;  // answered in turn; None once empty
  ErrorCode submitCode = ErrorCode::None;
  ErrorCode waitCode = ErrorCode::None;
  Pose waitPose{};  // written by a successful wait
  bool connected = true;
  bool factoryThrows = false;

  int made = 0;
  int alive = 0;
  std::vector<Created> created;
  std::vector<Submitted> submitted;
  int waits = 0;
  std::function<void(int client)> onDestroy;
};

class ScriptedClient : public Quor::ICompositorClient {
 public:
  ScriptedClient(std::shared_ptr<Script> script, int number) : script_(std::move(script)), number_(number) {
    ++script_->alive;
  }
  ~ScriptedClient() override {
    --script_->alive;
    if (script_->onDestroy) script_->onDestroy(number_);
  }

  ErrorCode CreateLayer(const Quor::CompositorLayerCreateInfo& settings, Quor::LayerResult* out) override {
    script_->created.push_back({number_, settings});
    ErrorCode code = ErrorCode::None;
    if (!script_->createCodes.empty()) {
      code = script_->createCodes.front();
      script_->createCodes.pop_front();
    }
    if (code == ErrorCode::None) *out = {nextLayerId_++, 1440 + number_, 1600};
    return code;
  }
  bool isConnected() const override { return script_->connected; }

  ErrorCode submitGroup(const Quor::LayerSubmitInfo* infos, int count) override {
    auto texture = [](const Quor::EyeSubmitInfo& eye) {
      return static_cast<const Quor_DX11Texture*>(eye.texture)->texture;
    };
    script_->submitted.push_back({number_, count, infos[0], texture(infos[0].left), texture(infos[0].right)});
    return script_->submitCode;
  }
  ErrorCode WaitForRenderPose(Pose* out) override {
    ++script_->waits;
    if (script_->waitCode == ErrorCode::None) *out = script_->waitPose;
    return script_->waitCode;
  }

 private:
  std::shared_ptr<Script> script_;
  int number_;
  int32_t nextLayerId_ = 1;  // each client counts its own layers from 1
};

// One host engine, one shell: loaded with the renderer the test names.
class Shell : public testing::Test {
 protected:
  void load(UnityGfxRenderer renderer = kUnityGfxRendererD3D11) {
    state_.reset();
    host_.reset();  // one engine per process
    host_ = std::make_unique<QuorHost::UnityHost>(renderer);
    state_ = std::make_unique<Quor::PluginState>([script = script_]() -> std::unique_ptr<Quor::ICompositorClient> {
      if (script->factoryThrows) throw std::runtime_error("no headset client");
      return std::make_unique<ScriptedClient>(script, ++script->made);
    });
    state_->load(host_->interfaces(), &Shell::DeviceEvent);
    current_ = state_.get();
  }
  void TearDown() override {
    if (state_) state_->unload(&Shell::DeviceEvent);
    current_ = nullptr;
  }
  static void UNITY_INTERFACE_API DeviceEvent(UnityGfxDeviceEventType event) { current_->handleDeviceEvent(event); }

  static LayerCreateInfo Info(int32_t type, int32_t alphaMode = 0) {
    LayerCreateInfo info;
    std::memset(&info, 0, sizeof info);
    info.type = type;
    info.alphaMode = alphaMode;
    return info;
  }
  bool ready() {
    bool value = false;
    EXPECT_EQ(state_->isCompositorReady(&value), ErrorCode::None);
    return value;
  }
  std::vector<std::string> shellLines() {
    std::vector<std::string> texts;
    for (const auto& r : LogCapture::instance().collect()) {
      EXPECT_EQ(r.level, 'D') << r.text;
      if (r.text.rfind("[QUOR ", 0) == 0) texts.push_back(r.text);
    }
    return texts;
  }

  std::shared_ptr<Script> script_ = std::make_shared<Script>();
  std::unique_ptr<QuorHost::UnityHost> host_;
  std::unique_ptr<Quor::PluginState> state_;
  static inline Quor::PluginState* current_ = nullptr;
};

TEST_F(Shell, EqualDescriptionsShareOneCompositorLayer) {
  load();
  LayerCreateInfo base = Info(0);
  LayerCreateInfo paddedBase;
  std::memset(&paddedBase, 0x5A, sizeof paddedBase);  // other bytes in the padding only
  paddedBase.type = 0;
  paddedBase.disableTimeWarp = false;
  paddedBase.alphaMode = 0;
  paddedBase.disableFading = false;
  paddedBase.disableDistortion = false;

  int32_t first = state_->getLayerForCreateInfo(base);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(state_->getLayerForCreateInfo(base), first);
  EXPECT_EQ(state_->getLayerForCreateInfo(paddedBase), first);
  int32_t overlay = state_->getLayerForCreateInfo(Info(65536));
  EXPECT_EQ(overlay, 2);
  EXPECT_EQ(state_->getLayerForCreateInfo(Info(65536)), overlay);

  ASSERT_EQ(script_->created.size(), 2u);
  EXPECT_TRUE(script_->created[0].settings.disableBlending);  // Auto on the base layer: opaque
  EXPECT_FALSE(script_->created[1].settings.disableBlending);
  EXPECT_EQ(script_->created[1].settings.clientType, 65536);

  int32_t size[2] = {0, 0};
  state_->getIdealLayerDimensions(overlay, size);
  EXPECT_EQ(size[0], 1441);
  EXPECT_EQ(size[1], 1600);
}

// The host writes the flags as bytes; any byte but 0 is true, as in C, so
// a host that writes 0xFF for true still gets one layer per description.
TEST_F(Shell, AnyNonZeroFlagByteIsTrue) {
  load();
  LayerCreateInfo plain = Info(65536);
  plain.disableTimeWarp = true;
  plain.disableDistortion = true;
  LayerCreateInfo loud = Info(65536);
  auto* bytes = reinterpret_cast<unsigned char*>(&loud);
  bytes[offsetof(LayerCreateInfo, disableTimeWarp)] = 0xFF;
  bytes[offsetof(LayerCreateInfo, disableDistortion)] = 2;

  int32_t id = state_->getLayerForCreateInfo(loud);
  EXPECT_NE(id, -1);
  EXPECT_EQ(state_->getLayerForCreateInfo(plain), id);
  ASSERT_EQ(script_->created.size(), 1u);
  const auto& sent = script_->created[0].settings;
  EXPECT_EQ(std::vector<int>({sent.disableTimeWarp, sent.disableFading, sent.disableDistortion}),
            std::vector<int>({1, 0, 1}));
}

TEST_F(Shell, FailedCreateLayerStoresNothingAndIsRetried) {
  load();
  script_->createCodes = {ErrorCode::Connect_NotConnected};
  LogCapture::instance().collect();
  EXPECT_EQ(state_->getLayerForCreateInfo(Info(0)), -1);
  EXPECT_EQ(shellLines(),
            std::vector<std::string>{"[QUOR Native] Error creating a layer: QuorPublic::ErrorCode::Connect_NotConnected"});
  EXPECT_EQ(state_->findLayer(1), nullptr);

  EXPECT_EQ(state_->getLayerForCreateInfo(Info(0)), 1);
  EXPECT_EQ(script_->created.size(), 2u);
  EXPECT_NE(state_->findLayer(1), nullptr);
}

TEST_F(Shell, SubmitHandsOnTheLayerRecordTheHostFilled) {
  load();
  int32_t base = state_->getLayerForCreateInfo(Info(0));
  int32_t overlay = state_->getLayerForCreateInfo(Info(65536));
  auto* leftTexture = reinterpret_cast<void*>(0x1000);
  auto* rightTexture = reinterpret_cast<void*>(0x2000);
  Pose pose{};
  pose.frameId = 77;
  pose.orientation[3] = 1.0f;
  pose.position[1] = 1.7f;
  state_->setLeftEyeTexture(overlay, leftTexture);
  state_->setRightEyeTexture(overlay, rightTexture);
  state_->setPoseForSubmit(overlay, &pose);
  state_->setPoseForSubmit(overlay, nullptr);  // ignored: the pose stays
  state_->setLeftEyeTexture(99, rightTexture);  // unknown ids change nothing
  state_->setPoseForSubmit(-1, &pose);

  state_->submit(overlay);
  state_->submit(99);
  ASSERT_EQ(script_->submitted.size(), 1u);
  const auto& sent = script_->submitted[0];
  EXPECT_EQ(sent.count, 1);
  EXPECT_EQ(sent.info.layerId, overlay);
  EXPECT_EQ(std::memcmp(&sent.info.pose, &pose, sizeof pose), 0);
  EXPECT_EQ(sent.left, leftTexture);
  EXPECT_EQ(sent.right, rightTexture);
  EXPECT_EQ(sent.info.left.bounds.top, 1.0f);
  EXPECT_EQ(sent.info.left.bounds.bottom, 0.0f);

  // The other layer was never touched by the setters.
  state_->submit(base);
  ASSERT_EQ(script_->submitted.size(), 2u);
  EXPECT_EQ(script_->submitted[1].left, nullptr);
  EXPECT_EQ(script_->submitted[1].info.pose.frameId, 0u);
}

TEST_F(Shell, CallbackFailuresWriteTheirLines) {
  load();
  int32_t layer = state_->getLayerForCreateInfo(Info(0));
  script_->submitCode = ErrorCode::UnknownError;
  script_->waitCode = ErrorCode::Connect_NotConnected;
  LogCapture::instance().collect();
  state_->submit(layer);
  state_->waitForRenderPose();
  EXPECT_EQ(shellLines(), (std::vector<std::string>{
                              "[QUOR Native] Error submitting: QuorPublic::ErrorCode::UnknownError",
                              "[QUOR Native] Error WaitForRenderPose: QuorPublic::ErrorCode::Connect_NotConnected",
                          }));
}

// A callback that keeps failing with one code writes its line once and,
// when the run ends (a success, another code, the client's end), one line
// with how many calls failed.
TEST_F(Shell, RepeatedFailuresWriteOneLineAndTheirCount) {
  load();
  int32_t layer = state_->getLayerForCreateInfo(Info(0));
  LogCapture::instance().collect();
  script_->submitCode = ErrorCode::Compositor_DisconnectedFromRuntime;
  for (int i = 0; i < 5; ++i) state_->submit(layer);
  script_->submitCode = ErrorCode::None;
  state_->submit(layer);
  script_->waitCode = ErrorCode::Connect_NotConnected;
  for (int i = 0; i < 3; ++i) state_->waitForRenderPose();
  script_->waitCode = ErrorCode::Data_NoUpdate;
  state_->waitForRenderPose();  // a run of one: no count line
  script_->submitCode = ErrorCode::UnknownError;
  state_->submit(layer);
  state_->submit(layer);
  state_->destroyResources();  // ends the runs still open
  EXPECT_EQ(shellLines(),
            (std::vector<std::string>{
                "[QUOR Native] Error submitting: QuorPublic::ErrorCode::Compositor_DisconnectedFromRuntime",
                "[QUOR Native] Error submitting: QuorPublic::ErrorCode::Compositor_DisconnectedFromRuntime: 5 times in a row",
                "[QUOR Native] Error WaitForRenderPose: QuorPublic::ErrorCode::Connect_NotConnected",
                "[QUOR Native] Error WaitForRenderPose: QuorPublic::ErrorCode::Connect_NotConnected: 3 times in a row",
                "[QUOR Native] Error WaitForRenderPose: QuorPublic::ErrorCode::Data_NoUpdate",
                "[QUOR Native] Error submitting: QuorPublic::ErrorCode::UnknownError",
                "[QUOR Native] Error submitting: QuorPublic::ErrorCode::UnknownError: 2 times in a row",
            }));
}

TEST_F(Shell, LastPoseIsTheLastWaitsEvenWhenItFailed) {
  load();
  const Pose zero{};
  Pose last = state_->lastPose();
  EXPECT_EQ(std::memcmp(&last, &zero, sizeof(Pose)), 0);

  script_->waitPose.frameId = 5;
  script_->waitPose.orientation[3] = 1.0f;
  state_->waitForRenderPose();
  last = state_->lastPose();
  EXPECT_EQ(std::memcmp(&last, &script_->waitPose, sizeof(Pose)), 0);

  // It survives the client and the table going.
  state_->destroyResources();
  last = state_->lastPose();
  EXPECT_EQ(last.frameId, 5u);

  state_->resetState();
  script_->waitCode = ErrorCode::Connect_NotConnected;
  state_->waitForRenderPose();
  last = state_->lastPose();
  EXPECT_EQ(std::memcmp(&last, &zero, sizeof(Pose)), 0);
  EXPECT_EQ(script_->waits, 2);

  // The module stays mapped across an unload: the next load starts with
  // zeros, not with the pose of the load before.
  script_->waitCode = ErrorCode::None;
  state_->waitForRenderPose();
  ASSERT_EQ(state_->lastPose().frameId, 5u);
  state_->unload(&Shell::DeviceEvent);
  state_->load(host_->interfaces(), &Shell::DeviceEvent);
  last = state_->lastPose();
  EXPECT_EQ(std::memcmp(&last, &zero, sizeof(Pose)), 0);
  state_->waitForRenderPose();
  EXPECT_EQ(state_->lastPose().frameId, 5u);
}

TEST_F(Shell, ReadyFollowsTheClientAndNeverWritesThroughNull) {
  load();
  EXPECT_TRUE(ready());
  script_->connected = false;
  EXPECT_FALSE(ready());
  EXPECT_EQ(state_->isCompositorReady(nullptr), ErrorCode::API_NullOutPointersOnly);
  state_->getIdealLayerDimensions(state_->getLayerForCreateInfo(Info(0)), nullptr);
}

// Without a client every call answers and the callbacks do nothing; a
// client that cannot be made leaves the shell as for another renderer.
TEST_F(Shell, NoClientForOtherRenderersOrWhenOneCannotBeMade) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "factory throws" : "null renderer");
    TearDown();
    script_->factoryThrows = throws;
    load(throws ? kUnityGfxRendererD3D11 : kUnityGfxRendererNull);
    bool value = true;
    EXPECT_EQ(state_->isCompositorReady(&value), ErrorCode::Connect_NotConnected);
    EXPECT_TRUE(value);
    EXPECT_EQ(state_->getLayerForCreateInfo(Info(0)), -1);
    state_->submit(1);
    state_->waitForRenderPose();
    EXPECT_EQ(script_->alive, 0);
    EXPECT_TRUE(script_->created.empty());
    EXPECT_EQ(script_->waits, 0);
  }
}

TEST_F(Shell, NewClientIsInstalledBeforeTheOldOneGoes) {
  load();
  state_->getLayerForCreateInfo(Info(0));
  std::vector<std::string> seen;
  script_->onDestroy = [&](int client) {
    // Whoever looks while the old client is being destroyed finds the new one.
    seen.push_back("client " + std::to_string(client) + " destroyed, clients made " + std::to_string(script_->made) +
                   ", installed " + (state_->isCompositorReady(nullptr) == ErrorCode::API_NullOutPointersOnly ? "yes" : "no"));
  };
  host_->sendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_EQ(seen, std::vector<std::string>{"client 1 destroyed, clients made 2, installed yes"});
  EXPECT_EQ(script_->alive, 1);
  script_->onDestroy = nullptr;
}

// Every client counts its layers from 1, so the entries made for a replaced
// client must not answer for the ids its successor hands out, and a
// description asked for again must get a layer of the client now installed.
TEST_F(Shell, ReplacedClientsLayerIdsAreUnknownAfterwards) {
  load();
  auto* oldTexture = reinterpret_cast<void*>(0x1000);
  auto* newTexture = reinterpret_cast<void*>(0x2000);
  int32_t base = state_->getLayerForCreateInfo(Info(0));
  state_->setLeftEyeTexture(base, oldTexture);
  host_->sendDeviceEvent(kUnityGfxDeviceEventInitialize);
  ASSERT_EQ(script_->made, 2);

  int32_t size[2] = {-7, -7};
  state_->getIdealLayerDimensions(base, size);
  EXPECT_EQ(size[0], -7);
  state_->submit(base);
  EXPECT_TRUE(script_->submitted.empty());

  // The new client's first layer has the id the old base layer had.
  int32_t overlay = state_->getLayerForCreateInfo(Info(65536));
  EXPECT_EQ(overlay, base);
  state_->getIdealLayerDimensions(overlay, size);
  EXPECT_EQ(size[0], 1442);  // the new client's answer
  state_->setLeftEyeTexture(overlay, newTexture);

  int32_t baseAgain = state_->getLayerForCreateInfo(Info(0));
  EXPECT_EQ(baseAgain, 2);
  ASSERT_EQ(script_->created.size(), 3u);
  EXPECT_EQ(script_->created[2].client, 2);
  EXPECT_TRUE(script_->created[2].settings.disableBlending);

  state_->submit(overlay);
  state_->submit(baseAgain);
  ASSERT_EQ(script_->submitted.size(), 2u);
  EXPECT_EQ(script_->submitted[0].client, 2);
  EXPECT_EQ(script_->submitted[0].info.layerId, overlay);
  EXPECT_EQ(script_->submitted[0].left, newTexture);
  EXPECT_EQ(script_->submitted[1].info.layerId, baseAgain);
  EXPECT_EQ(script_->submitted[1].left, nullptr);  // a new record: the host sets its textures again
}

TEST_F(Shell, ResetStateForgetsEveryLayerId) {
  load();
  int32_t layer = state_->getLayerForCreateInfo(Info(0));
  state_->resetState();
  EXPECT_EQ(script_->made, 2);
  EXPECT_EQ(script_->alive, 1);

  int32_t size[2] = {-7, -7};
  state_->getIdealLayerDimensions(layer, size);
  EXPECT_EQ(size[0], -7);
  state_->setLeftEyeTexture(layer, reinterpret_cast<void*>(0x1000));
  state_->submit(layer);
  EXPECT_TRUE(script_->submitted.empty());

  // Asked again, the description makes a layer on the new client.
  int32_t again = state_->getLayerForCreateInfo(Info(0));
  EXPECT_NE(again, -1);
  ASSERT_EQ(script_->created.size(), 2u);
  EXPECT_EQ(script_->created[1].client, 2);
}

// Device events in the orders a host may send them. After each step: is
// there a client, and does the layer made at the start still exist?
TEST_F(Shell, DeviceEventsInAnyOrder) {
  struct Step {
    UnityGfxDeviceEventType event;
    bool client, layer;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"reset keeps everything",
       {{kUnityGfxDeviceEventBeforeReset, true, true}, {kUnityGfxDeviceEventAfterReset, true, true}}},
      {"after-reset alone", {{kUnityGfxDeviceEventAfterReset, true, true}}},
      {"shutdown twice", {{kUnityGfxDeviceEventShutdown, false, false}, {kUnityGfxDeviceEventShutdown, false, false}}},
      {"reset after shutdown",
       {{kUnityGfxDeviceEventShutdown, false, false}, {kUnityGfxDeviceEventBeforeReset, false, false}}},
      {"initialize after shutdown",
       {{kUnityGfxDeviceEventShutdown, false, false}, {kUnityGfxDeviceEventInitialize, true, false}}},
      // A new client takes the old one's layers along.
      {"initialize twice",
       {{kUnityGfxDeviceEventInitialize, true, false}, {kUnityGfxDeviceEventInitialize, true, false}}},
      {"unknown event", {{static_cast<UnityGfxDeviceEventType>(42), true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    load();
    int32_t layer = state_->getLayerForCreateInfo(Info(0));
    for (const auto& step : c.steps) {
      host_->sendDeviceEvent(step.event);
      EXPECT_EQ(state_->isCompositorReady(nullptr) != ErrorCode::Connect_NotConnected, step.client);
      EXPECT_EQ(state_->findLayer(layer) != nullptr, step.layer);
      EXPECT_EQ(script_->alive, step.client ? 1 : 0);
    }
  }
}

TEST_F(Shell, UnloadAndTeardownDestroyTheClient) {
  load();
  state_->getLayerForCreateInfo(Info(0));
  state_->unload(&Shell::DeviceEvent);
  EXPECT_EQ(script_->alive, 0);
  EXPECT_EQ(host_->registeredCallbacks(), 0u);
  EXPECT_EQ(state_->findLayer(1), nullptr);

  // A shell torn down without unload (process exit) takes its client along.
  state_.reset();
  load();
  EXPECT_EQ(script_->alive, 1);
  state_.reset();
  EXPECT_EQ(script_->alive, 0);
}

}  // namespace

// Hosts that offer no graphics interface: the shell loads, logs, makes no
// client and unloads without calling through a null pointer.
namespace bare_host {
IUnityInterface* UNITY_INTERFACE_API NoInterface(UnityInterfaceGUID) { return nullptr; }
IUnityInterfaces withoutGetInterface{nullptr, nullptr};
IUnityInterfaces withoutGraphics{NoInterface, nullptr};
}  // namespace bare_host

TEST(ShellWithoutGraphics, LoadsAsForTheNullRenderer) {
  for (IUnityInterfaces* interfaces :
       {static_cast<IUnityInterfaces*>(nullptr), &bare_host::withoutGetInterface, &bare_host::withoutGraphics}) {
    int made = 0;
    Quor::PluginState state([&]() -> std::unique_ptr<Quor::ICompositorClient> {
      ++made;
      return nullptr;
    });
    LogCapture::instance().collect();
    state.load(interfaces, nullptr);
    state.handleDeviceEvent(kUnityGfxDeviceEventInitialize);
    bool ready = true;
    EXPECT_EQ(state.isCompositorReady(&ready), ErrorCode::Connect_NotConnected);
    EXPECT_EQ(made, 0);
    state.unload(nullptr);
    EXPECT_EQ(LogCapture::instance().count("[QUOR Unity Native] Initializing graphics for renderer: 4"), 2);
  }
}
