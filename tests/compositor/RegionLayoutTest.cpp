// The layer region's pose form and its swap lock, the two parts of the
// record whose behaviour the static layout checks cannot cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "compositor/QuorCompositorClient.h"
#include "common/logging/LogStream.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace std::chrono_literals;

TEST(RegionPose, DropsOnlyTheStandingPosition) {
  Pose pose;
  auto* bytes = reinterpret_cast<uint8_t*>(&pose);
  for (size_t i = 0; i < sizeof pose; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  const Quor::RegionPose region = Quor::ToRegionPose(pose);
  EXPECT_EQ(region.reserved, 0);
  EXPECT_EQ(std::memcmp(region.poseHead, bytes, 68), 0);
  EXPECT_EQ(std::memcmp(region.poseTail, bytes + 80, 24), 0);
}

// swapBuffers flips 0 -> 1 -> 0 and waits for a holder of the lock, which a
// peer process may be.
TEST(SwapLock, FlipWaitsForTheHolder) {
  auto layer = std::make_shared<Quor::ClientLayerInfo>(nullptr, "g", Quor::CompositorLayerCreateInfo{});
  alignas(8) Quor::LayerRegion region{};
  layer->view = &region;

  Quor::swapBuffers({layer});
  EXPECT_EQ(region.writeIndex, 1);
  Quor::swapBuffers({layer});
  EXPECT_EQ(region.writeIndex, 0);

  Quor::RegionSwapLock holder(region);
  ASSERT_TRUE(holder.try_lock());
  EXPECT_FALSE(Quor::RegionSwapLock(region).try_lock());
  std::atomic<bool> started{false};
  std::chrono::steady_clock::duration took{};
  size_t droppedCount = 0;
  std::thread flipper([&] {
    started.store(true);
    const auto start = std::chrono::steady_clock::now();
    droppedCount = Quor::swapBuffers({layer}).size();
    took = std::chrono::steady_clock::now() - start;
  });
  while (!started.load()) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Quor::LoadWriteIndex(region), 0) << "flipped while the lock was held";
  holder.unlock();
  flipper.join();
  if (droppedCount == 0) {
    EXPECT_EQ(region.writeIndex, 1);  // flipped once the holder let go
  } else {
    // Only a machine too loaded to let go within the limit gets here: then
    // the flip gave up after the whole limit, without flipping.
    EXPECT_EQ(region.writeIndex, 0);
    EXPECT_GE(took, 150ms);
    Quor::swapBuffers({layer});
  }
  EXPECT_EQ(region.writeIndex, 1);
  EXPECT_EQ(region.swapLock, 0);
  QuorTest::LogCapture::instance().collect();

  // A holder that never lets go delays the flip, but not for ever: the layer
  // is then left unflipped (the holder may be reading the other buffer) and
  // the word stays the holder's.
  ASSERT_TRUE(holder.try_lock());
  const auto start = std::chrono::steady_clock::now();
  const auto dropped = Quor::swapBuffers({layer});
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0], layer);
  EXPECT_EQ(region.writeIndex, 1);
  EXPECT_EQ(region.swapLock, 1);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("held for more than 150 ms; frame dropped", 'W'), 1);

  // Releasing by force works whoever holds it, and is a no-op when free.
  region.swapLock = 1;
  EXPECT_TRUE(Quor::RegionSwapLock(region).forceRelease());
  EXPECT_FALSE(Quor::RegionSwapLock(region).forceRelease());
  EXPECT_EQ(region.swapLock, 0);
}

// Locks that are all held for ever share one limit per flip: the render
// thread's call stays bounded however many layers it flips.
TEST(SwapLock, HeldLocksShareOneLimit) {
  alignas(8) Quor::LayerRegion regions[8]{};
  std::vector<std::shared_ptr<Quor::ClientLayerInfo>> layers;
  for (auto& region : regions) {
    region.swapLock = 1;
    auto layer = std::make_shared<Quor::ClientLayerInfo>(nullptr, "g", Quor::CompositorLayerCreateInfo{});
    layer->view = &region;
    layers.push_back(layer);
  }
  // The logger starts at its first line (its socket, its threads): started
  // here, so that the warnings below go out on a connected socket.
  Quor::LogStream(Quor::LogLevel::Debug, "swap lock test");
  QuorTest::LogCapture::instance().collect();
  EXPECT_EQ(Quor::swapBuffers(layers).size(), 8u);
  for (const auto& region : regions) {
    EXPECT_EQ(region.writeIndex, 0);
    EXPECT_EQ(region.swapLock, 1);
  }
  // The first layer waits out the limit; the other seven, past the deadline,
  // give up at once, each with its warning. Limits of their own would put
  // 150 ms between consecutive warnings, 1050 ms from the first to the last.
  // Timed from the warnings, not around the call: the first lock's last sleep
  // and the first trace hook's set-up are no part of it, and a sanitizer
  // build on a loaded machine stretched those past a bound on the whole call.
  std::vector<int64_t> warnings;
  for (const auto& record : QuorTest::LogCapture::instance().collectUntil("frame dropped", 'W')) {
    if (record.level == 'W' && record.text.find("frame dropped") != std::string::npos) warnings.push_back(record.micros);
  }
  ASSERT_EQ(warnings.size(), 8u);
  ASSERT_GT(warnings.front(), 0);
  std::sort(warnings.begin(), warnings.end());
  EXPECT_LT(warnings.back() - warnings.front(), 1050 * 1000 / 2) << "microseconds from the first warning to the last";
}

}  // namespace
