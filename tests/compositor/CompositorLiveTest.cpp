// The compositor client against a live quor-compositor: frames arrive in its
// display image, and the client survives the compositor going away and
// coming back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "compositor/QuorCompositorClient.h"
#include "tests/compositor/CompositorProcess.h"
#include "tests/support/HostDevice.h"
#include "tests/compositor/PngRead.h"
#include "tests/support/TestHeadset.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::LayerSubmitInfo;
using Quor::QuorCompositorClient;
using QuorPublic::ErrorCode;
using QuorTest::Rgba;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

bool Near(Rgba a, Rgba b, int tolerance = 3) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
  }
  return true;
}

std::string Show(Rgba c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

class LiveCompositorTest : public testing::Test {
 protected:
  LiveCompositorTest() : port(QuorTest::FreePort()) {
    snapshot = (QuorTest::DriveC() / ("display-" + std::to_string(GetCurrentProcessId()) + ".png")).string();
    QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(port) + "\n");
  }

  std::unique_ptr<QuorTest::CompositorProcess> startCompositor() {
    auto process = std::make_unique<QuorTest::CompositorProcess>(std::vector<std::string>{
        "--port", std::to_string(port), "--width", std::to_string(kWidth), "--height", std::to_string(kHeight), "--hz",
        "60", "--snapshot", snapshot, "--snapshot-every", "2"});
    EXPECT_TRUE(process->waitFor("listening on", 10s)) << process->output();
    return process;
  }

  bool waitConnected(bool wanted, std::chrono::milliseconds timeout = 8s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (client->isConnected() != wanted) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  // Submits one frame of each layer (with its wait) until the display image
  // shows `left` and `right` at the probe points, or the time runs out.
  bool showsFrame(const std::vector<LayerSubmitInfo>& frames, Rgba left, Rgba right, std::string& seen) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      client->submitGroup(frames.data(), static_cast<int>(frames.size()));
      client->WaitForRenderPose(nullptr);
      const QuorTest::RgbaImage image = QuorTest::ReadPng(snapshot);
      if (image.width == 2 * kWidth && image.height == kHeight) {
        const Rgba l = image.at(kWidth / 2, kHeight / 2), r = image.at(kWidth + kWidth / 2, kHeight / 2);
        seen = Show(l) + " | " + Show(r);
        if (Near(l, left) && Near(r, right)) return true;
      }
    }
    return false;
  }

  LayerSubmitInfo frame(int layerId, Rgba left, Rgba right) {
    LayerSubmitInfo info;
    info.layerId = layerId;
    info.left.texture = host.texture(kWidth, kHeight, left);
    info.right.texture = host.texture(kWidth, kHeight, right);
    return info;
  }

  int port;
  std::string snapshot;
  QuorTest::HostDevice host;
  std::unique_ptr<QuorCompositorClient> client;
};

// A base layer and a blended overlay (half-transparent green) composed side
// by side; the first frame's eyes carry frame numbers 1 and 2.
TEST_F(LiveCompositorTest, FramesArriveInTheDisplayImage) {
  auto compositor = startCompositor();
  client = std::make_unique<QuorCompositorClient>(std::make_shared<QuorTest::TestHeadset>());
  ASSERT_TRUE(waitConnected(true));
  Quor::LayerResult base{}, overlay{};
  ASSERT_EQ(client->CreateLayer(Quor::CompositorLayerCreateInfo{}, &base), ErrorCode::None);
  ASSERT_EQ(client->CreateLayer(Quor::CompositorLayerCreateInfo{65536, false, false, false, false}, &overlay),
            ErrorCode::None);
  EXPECT_EQ(base.layerId, 1);
  EXPECT_EQ(overlay.layerId, 2);
  EXPECT_EQ(base.idealWidth, kWidth);
  EXPECT_EQ(base.idealHeight, kHeight);

  const LayerSubmitInfo first = frame(1, {200, 0, 0, 255}, {0, 0, 200, 255});
  ASSERT_EQ(client->submitGroup(&first, 1), ErrorCode::None);
  ASSERT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);
  const Quor::LayerRegion region = *client->layerRegion(1);
  EXPECT_EQ(region.slots[0].frameNumber, 1u);
  EXPECT_EQ(region.slots[2].frameNumber, 2u);

  std::string seen;
  EXPECT_TRUE(showsFrame({first}, {200, 0, 0, 255}, {0, 0, 200, 255}, seen)) << seen;

  // The overlay blends over the base: half of each.
  const LayerSubmitInfo green = frame(2, {0, 200, 0, 128}, {0, 200, 0, 128});
  EXPECT_TRUE(showsFrame({first, green}, {100, 100, 0, 255}, {0, 100, 100, 255}, seen)) << seen;

  compositor->signal(SIGTERM);
  EXPECT_EQ(compositor->wait(10s), 0);
  const std::string out = compositor->output();
  EXPECT_NE(out.find("process " + std::to_string(GetCurrentProcessId())), std::string::npos) << out;
  EXPECT_NE(out.find("composed"), std::string::npos) << out;
}

// The compositor is killed: the render thread's calls keep returning and the
// client notices the loss; a new compositor on the same port gets the
// process and the layers again under the same GUIDs, and the frames flow.
TEST_F(LiveCompositorTest, SurvivesACompositorRestart) {
  auto compositor = startCompositor();
  client = std::make_unique<QuorCompositorClient>(std::make_shared<QuorTest::TestHeadset>());
  ASSERT_TRUE(waitConnected(true));
  Quor::LayerResult base{};
  ASSERT_EQ(client->CreateLayer(Quor::CompositorLayerCreateInfo{}, &base), ErrorCode::None);
  std::string seen;
  ASSERT_TRUE(showsFrame({frame(1, {200, 0, 0, 255}, {0, 0, 200, 255})}, {200, 0, 0, 255}, {0, 0, 200, 255}, seen))
      << seen;
  const std::string firstOutput = compositor->output();
  const size_t at = firstOutput.find("layer ");
  ASSERT_NE(at, std::string::npos);
  const std::string guid = firstOutput.substr(at + 6, 36);

  compositor->signal(SIGKILL);
  compositor->wait(10s);
  std::filesystem::remove(snapshot);
  const LayerSubmitInfo during = frame(1, {0, 200, 0, 255}, {0, 200, 0, 255});
  const auto deadline = std::chrono::steady_clock::now() + 8s;
  while (client->isConnected() && std::chrono::steady_clock::now() < deadline) {
    client->submitGroup(&during, 1);
    client->WaitForRenderPose(nullptr);  // at most 200 ms each: nobody signals any more
  }
  ASSERT_FALSE(client->isConnected());
  EXPECT_NE(client->submitGroup(&during, 1), ErrorCode::None);

  compositor = startCompositor();
  ASSERT_TRUE(waitConnected(true));
  EXPECT_TRUE(compositor->waitFor("layer " + guid, 5s)) << compositor->output();
  EXPECT_TRUE(showsFrame({frame(1, {0, 0, 200, 255}, {200, 0, 0, 255})}, {0, 0, 200, 255}, {200, 0, 0, 255}, seen))
      << seen;
}

// A compositor that answers, but later than the heartbeat and the adapter
// query wait: the client connects without an adapter, loses the connection
// at its first heartbeat and tries again, and its calls keep returning.
TEST_F(LiveCompositorTest, ALateCompositorIsLostAndRetried) {
  QuorTest::CompositorProcess compositor(
      {"--port", std::to_string(port), "--width", "16", "--height", "16", "--delay-ms", "120", "--quiet"});
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  QuorTest::LogCapture::instance().collect();
  client = std::make_unique<QuorCompositorClient>(std::make_shared<QuorTest::TestHeadset>());
  ASSERT_TRUE(waitConnected(true));
  EXPECT_FALSE(client->compositorAdapter().has_value());
  ASSERT_TRUE(waitConnected(false));
  Pose pose{};
  EXPECT_EQ(client->WaitForRenderPose(&pose), ErrorCode::None);
  EXPECT_TRUE(waitConnected(true));  // the next attempt registers again
  int adapterFailures = 0, heartbeatFailures = 0;
  for (const auto& r : QuorTest::LogCapture::instance().collect()) {
    adapterFailures += r.level == 'E' && r.text == "Failed to request compositor adapter ID: IPC failed";
    heartbeatFailures += r.level == 'E' && r.text == "Compositor client heartbeat error: Hearbeat response unsuccessful";
  }
  EXPECT_GE(adapterFailures, 1);
  EXPECT_GE(heartbeatFailures, 1);
  client.reset();
}

}  // namespace
