// The frame path against the scripted peer, drawing through the software
// Direct3D 11 device: the slots written, the shared textures' pixels, the
// deferred and the immediate flip, and the submission errors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "compositor/QuorCompositorClient.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "tests/support/HostDevice.h"
#include "tests/support/ScriptedCompositor.h"
#include "tests/support/TestHeadset.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::CompositorClientRequest;
using Quor::CompositorServiceReply;
using Quor::LayerSubmitInfo;
using Quor::QuorCompositorClient;
using QuorPublic::ErrorCode;
using QuorTest::Rgba;

constexpr Rgba kRed{200, 10, 20, 255};
constexpr Rgba kBlue{5, 30, 220, 255};

int CountLogs(const std::string& needle, char level) { return QuorTest::LogCapture::instance().count(needle, level); }

uint64_t HandleOf(const Quor::LayerSlot& slot) {
  uint64_t handle;
  std::memcpy(&handle, slot.sharedTextureInfo, sizeof handle);
  return handle;
}

class SubmitTest : public testing::Test {
 protected:
  explicit SubmitTest(const std::string& extraConfig = "", bool without11_4 = false)
      : env_(without11_4), peer(QuorTest::FreePort()) {
    QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(peer.port()) + "\n" + extraConfig);
  }

  void connect() {
    client = std::make_unique<QuorCompositorClient>(std::make_shared<QuorTest::TestHeadset>());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!client->isConnected() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(client->isConnected());
    const auto adapterDeadline = std::chrono::steady_clock::now() + 2s;
    while (!client->compositorAdapter() && std::chrono::steady_clock::now() < adapterDeadline) {
      std::this_thread::sleep_for(5ms);
    }
    Quor::LayerResult result{};
    ASSERT_EQ(client->CreateLayer(Quor::CompositorLayerCreateInfo{}, &result), ErrorCode::None);
    ASSERT_EQ(result.layerId, 1);
    QuorTest::LogCapture::instance().collect();
  }

  // The peer's view of the last layer announced.
  Quor::LayerRegion* peerRegion() {
    Quor::LayerRegion* region = nullptr;
    for (const auto& r : peer.requests()) {
      if (r.has_clientguid()) region = peer.region(r.clientguid());
    }
    return region;
  }

  LayerSubmitInfo frame(Rgba left, Rgba right) {
    LayerSubmitInfo info;
    info.layerId = 1;
    info.pose.frameId = 99;
    info.pose.position[1] = 1.5f;
    info.pose.standingPosition[0] = 7.0f;
    info.left.texture = host.texture(64, 48, left);
    info.right.texture = host.texture(64, 48, right);
    return info;
  }

  // Set before the host's device is made (the device reads it) and put back
  // after everything else has gone.
  struct Environment {
    explicit Environment(bool without11_4) {
      if (without11_4) hidden.emplace("QUOR_D3D11_NO_11_4", "1");
    }
    std::optional<QuorTest::ScopedEnv> hidden;
  } env_;
  QuorTest::HostDevice host;
  QuorTest::ScriptedCompositor peer;
  std::unique_ptr<QuorCompositorClient> client;
};

// With the 11.4 fence the flip waits for WaitForRenderPose; the slots of the
// first frame carry frame numbers 1 and 2, the pose without its standing
// position, and shared textures holding the host's images.
TEST_F(SubmitTest, DeferredFlipWritesBothEyes) {
  connect();
  LayerSubmitInfo info = frame(kRed, kBlue);
  ASSERT_EQ(client->submitGroup(&info, 1), ErrorCode::None);
  EXPECT_EQ(client->layerRegion(1)->writeIndex, 0);  // deferred
  // A second completing submission before the wait is refused and changes nothing.
  EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::API_CompositorNotSwapped);
  EXPECT_EQ(CountLogs("Submit was called without signaling to swap compositor buffers.", 'W'), 1);
  EXPECT_EQ(client->layerRegion(1)->writeIndex, 0);

  ASSERT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
  const Quor::LayerRegion region = *client->layerRegion(1);
  EXPECT_EQ(region.writeIndex, 1);
  // The refused submission wrote buffer 0 again (frames 3 and 4) before it was refused.
  const Quor::LayerSlot& left = region.slots[0];
  const Quor::LayerSlot& right = region.slots[2];
  EXPECT_EQ(left.frameNumber, 3u);
  EXPECT_EQ(right.frameNumber, 4u);
  EXPECT_GT(left.timestampNs, 0);
  EXPECT_LE(left.timestampNs, right.timestampNs);
  const Quor::RegionPose expected = Quor::ToRegionPose(info.pose);
  EXPECT_EQ(std::memcmp(&left.pose, &expected, sizeof expected), 0);
  EXPECT_NE(HandleOf(left), 0u);
  EXPECT_NE(HandleOf(left), HandleOf(right));
  EXPECT_EQ(host.sharedPixel(HandleOf(left), 10, 10), kRed);
  EXPECT_EQ(host.sharedPixel(HandleOf(right), 63, 47), kBlue);
  EXPECT_EQ(host.sharedSize(HandleOf(left)), (std::pair<UINT, UINT>{64, 48}));

  // The next frame goes into buffer 1.
  LayerSubmitInfo next = frame(kBlue, kRed);
  ASSERT_EQ(client->submitGroup(&next, 1), ErrorCode::None);
  ASSERT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
  const Quor::LayerRegion after = *client->layerRegion(1);
  EXPECT_EQ(after.writeIndex, 0);
  EXPECT_EQ(after.slots[1].frameNumber, 5u);
  EXPECT_EQ(after.slots[3].frameNumber, 6u);
  EXPECT_EQ(host.sharedPixel(HandleOf(after.slots[1]), 0, 0), kBlue);
  EXPECT_EQ(after.slots[0].frameNumber, 3u);  // the frame before stays in the other buffer
}

TEST_F(SubmitTest, OneEyeAtATime) {
  connect();
  LayerSubmitInfo info = frame(kRed, kBlue);
  LayerSubmitInfo leftOnly = info;
  leftOnly.right.texture = nullptr;
  LayerSubmitInfo rightOnly = info;
  rightOnly.left.texture = nullptr;
  ASSERT_EQ(client->submitGroup(&leftOnly, 1), ErrorCode::None);
  ASSERT_EQ(client->submitGroup(&leftOnly, 1), ErrorCode::None);
  EXPECT_EQ(CountLogs("Multiple left buffers submitted without a right buffer", 'W'), 1);
  ASSERT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
  EXPECT_EQ(client->layerRegion(1)->writeIndex, 0);  // not complete: nothing flipped
  ASSERT_EQ(client->submitGroup(&rightOnly, 1), ErrorCode::None);
  ASSERT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
  const Quor::LayerRegion region = *client->layerRegion(1);
  EXPECT_EQ(region.writeIndex, 1);
  EXPECT_EQ(region.slots[0].frameNumber, 2u);
  EXPECT_EQ(region.slots[2].frameNumber, 3u);
}

TEST_F(SubmitTest, DamagedRegionIsAnError) {
  connect();
  Quor::LayerRegion* region = peerRegion();
  ASSERT_NE(region, nullptr);
  region->writeIndex = 7;
  LayerSubmitInfo info = frame(kRed, kBlue);
  EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::UnknownError);
  EXPECT_EQ(CountLogs("Error submitting: invalid texture index: 7", 'E'), 1);
  // The host's pipeline state was restored: a new group can cache it again.
  region->writeIndex = 0;
  EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::None);
}

// A swap lock that another process holds for ever (and a compositor that
// does not signal) still leaves the render thread's wait within its bound:
// the time the deferred flip spent on the lock comes off the frame wait.
TEST_F(SubmitTest, StuckSwapLockKeepsTheWaitWithinItsBound) {
  connect();
  Quor::LayerRegion* region = peerRegion();
  ASSERT_NE(region, nullptr);
  LayerSubmitInfo info = frame(kRed, kBlue);
  // The same wait with the lock free, measured in this run: the frame wait
  // alone (the compositor never signals).
  ASSERT_EQ(client->submitGroup(&info, 1), ErrorCode::None);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
  const auto unlocked = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(client->layerRegion(1)->writeIndex, 1);

  ASSERT_EQ(client->submitGroup(&info, 1), ErrorCode::None);
  std::atomic_ref<int32_t>(region->swapLock).store(1);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
  const auto took = std::chrono::steady_clock::now() - start;
  // Added to the frame wait, the lock's 150 ms would show in full.
  EXPECT_LT(took, unlocked + 100ms);
  // The holder may be reading the completed buffer: the layer keeps its
  // write buffer and this frame is dropped.
  EXPECT_EQ(client->layerRegion(1)->writeIndex, 1);
  EXPECT_EQ(CountLogs("held for more than 150 ms; frame dropped", 'W'), 1);
}

// Damage written into the region by a peer that died holding the lock, or
// by a stray write: once no frame has been handed over for about a second,
// the client treats it as a lost connection, repairs the region, announces
// its layer again and frames flow.
struct Damage {
  const char* name;
  void (*apply)(Quor::LayerRegion&);
};

class DamagedRegion : public SubmitTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedRegion, HealsAsALostConnection) {
  connect();
  Quor::LayerRegion* region = peerRegion();
  ASSERT_NE(region, nullptr);
  const int registrations = peer.count(Quor::NEW_CLIENT, false);
  const int announcements = peer.count(Quor::NEW_CLIENT, true);
  GetParam().apply(*region);

  LayerSubmitInfo info = frame(kRed, kBlue);
  bool flowing = false;
  const auto deadline = std::chrono::steady_clock::now() + 8s;
  while (!flowing && std::chrono::steady_clock::now() < deadline) {
    const uint8_t before = Quor::LoadWriteIndex(*region);
    const ErrorCode code = client->submitGroup(&info, 1);
    client->WaitForRenderPose(nullptr);
    // Handed over: flipped to the other buffer, and the word left free.
    const uint8_t after = Quor::LoadWriteIndex(*region);
    flowing = code == ErrorCode::None && after <= 1 && after != before &&
              std::atomic_ref<int32_t>(region->swapLock).load() == 0;
    if (code != ErrorCode::None) std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(flowing);
  // The loss handling frees the region before the heartbeat registers the
  // client and announces its layers again: a frame can flow in between.
  bool reannounced = false;
  for (const auto until = std::chrono::steady_clock::now() + 5s; !reannounced && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(10ms)) {
    reannounced = peer.count(Quor::NEW_CLIENT, false) > registrations && peer.count(Quor::NEW_CLIENT, true) > announcements;
  }
  EXPECT_TRUE(reannounced) << "registrations " << peer.count(Quor::NEW_CLIENT, false) << " (before " << registrations
                           << "), announcements " << peer.count(Quor::NEW_CLIENT, true) << " (before " << announcements << ")";
  EXPECT_EQ(CountLogs("handed over no frame for 1000 ms", 'E'), 1);
  // And they keep flowing.
  for (int i = 0; i < 3; ++i) {
    const uint8_t before = Quor::LoadWriteIndex(*region);
    ASSERT_EQ(client->submitGroup(&info, 1), ErrorCode::None);
    ASSERT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
    EXPECT_NE(Quor::LoadWriteIndex(*region), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compositor, DamagedRegion,
    testing::Values(Damage{"LockWordLeftHeld", [](Quor::LayerRegion& r) { std::atomic_ref<int32_t>(r.swapLock).store(1); }},
                    Damage{"ImpossibleWriteIndex", [](Quor::LayerRegion& r) { Quor::StoreWriteIndex(r, 7); }}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(SubmitTest, TexturesTheClientCannotUse) {
  connect();
  QuorPublic::CompositorTexture metal;
  metal.graphicsAPI = 2;
  LayerSubmitInfo info;
  info.layerId = 1;
  info.left.texture = &metal;
  EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::Compositor_UnableToCreateDeviceAndContext);
  Quor_DX11Texture null;
  info.left.texture = &null;
  EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::UnknownError);
  EXPECT_GE(CountLogs("Error submitting: ", 'E'), 1);
}

class AdapterTest : public SubmitTest {};

TEST_F(AdapterTest, HostOnAnotherAdapterIsRefused) {
  peer.setAdapter(0x77u, 1);
  connect();
  LayerSubmitInfo info = frame(kRed, kBlue);
  EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::Compositor_DeviceMismatch);
  EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::Compositor_DeviceMismatch);
  EXPECT_EQ(CountLogs("Client running on incorrect GPU for headset.", 'E'), 1);
}

TEST_F(AdapterTest, UnknownAdapterOnlyWarns) {
  peer.setRule([](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    if (r.messagetype() == Quor::GET_ADAPTER_ID) reply.set_responsestring(std::string(63, '\0'));
    return QuorTest::ScriptedCompositor::Action{};
  });
  connect();
  LayerSubmitInfo info = frame(kRed, kBlue);
  // A heartbeat answered after its 50 ms (a loaded machine) is a lost
  // connection, and submissions are refused until the client is back: a
  // refusal with that loss logged runs the round again once it is.
  for (int round = 1;; ++round) {
    const ErrorCode result = client->submitGroup(&info, 1);
    if (result == ErrorCode::Compositor_DisconnectedFromRuntime && round < 3 &&
        CountLogs("Compositor client heartbeat error", 'E') > 0) {
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (!client->isConnected() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
      continue;
    }
    EXPECT_EQ(result, ErrorCode::None);
    EXPECT_EQ(CountLogs("Compositor does not have adapter ID ready by submit", 'W'), 2);  // one per eye
    break;
  }
}

// Without a deferrable fence the layers flip at the end of submitGroup.
class ImmediateFlip : public SubmitTest, public testing::WithParamInterface<const char*> {
 protected:
  ImmediateFlip()
      : SubmitTest(std::string(GetParam()) == "config" ? "COMPOSITOR_CLIENT_SYNC_SUBMIT=false\n" : "",
                   std::string(GetParam()) == "no-11.4") {}
};

TEST_P(ImmediateFlip, FlipsAtOnce) {
  connect();
  LayerSubmitInfo info = frame(kRed, kBlue);
  ASSERT_EQ(client->submitGroup(&info, 1), ErrorCode::None);
  EXPECT_EQ(client->layerRegion(1)->writeIndex, 1);
  ASSERT_EQ(client->submitGroup(&info, 1), ErrorCode::None);  // nothing pending: no 122
  EXPECT_EQ(client->layerRegion(1)->writeIndex, 0);
  EXPECT_EQ(host.sharedPixel(HandleOf(client->layerRegion(1)->slots[3]), 5, 5), kBlue);
}

INSTANTIATE_TEST_SUITE_P(Compositor, ImmediateFlip, testing::Values("config", "no-11.4"));

}  // namespace
