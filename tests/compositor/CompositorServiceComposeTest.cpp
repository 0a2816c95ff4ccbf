// quor-compositor's composition in this process: its registry, composer and
// display loop over layer regions written here as a client writes them.
// The eyes are composed at once on threads of their own, only what the
// topmost opaque layer of an eye leaves visible is drawn, and an eye drawn
// from the very images of the refresh before is left as it is: none of it
// may change what the display shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/Clock.h"
#include "common/platform/RandomUuid.h"
#include "ipc/contracts/LayerRegion.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "services/compositor/ClientRegistry.h"
#include "services/compositor/Composer.h"
#include "services/compositor/CompositorOptions.h"
#include "services/compositor/DisplayLoop.h"
#include "tests/support/D3D11TestDevice.h"

namespace {

using QuorCompositor::ClientRegistry;
using Rgba = std::array<uint8_t, 4>;

constexpr int kWidth = 32, kHeight = 16;
constexpr int32_t kBase = 0, kOverlay = 65536, kTop = 131072;

struct Layer {
  std::string guid;
  Quor::LayerRegion* region = nullptr;
  uint64_t frame = 0;
};

class Composition {
 public:
  Composition()
      : composer_(kWidth, kHeight),
        loop_((options_.idealWidth = kWidth, options_.idealHeight = kHeight, options_), registry_, composer_,
              [](const std::string&) {}, [](const std::string&) {}) {
    if (!host_.ok()) throw std::runtime_error(host_.error());
  }

  Layer add(uint64_t processId, int32_t type, bool noBlending = false) {
    QuorCompositor::LayerSettings settings;
    settings.clientType = type;
    settings.disableBlending = noBlending;
    Layer layer{Quor::RandomUuidString()};
    std::string name, error;
    if (registry_.addLayer(layer.guid, processId, settings, kWidth, kHeight, now_, name, error) ==
        ClientRegistry::Outcome::Failed) {
      throw std::runtime_error(error);
    }
    for (const auto& entry : registry_.snapshot().layers) {
      if (entry->guid == layer.guid) layer.region = &entry->region->region();
    }
    return layer;
  }

  // A shared texture of one colour (kept until the fixture goes).
  uint64_t texture(Rgba colour) {
    QuorTest::TextureOptions options;
    options.misc = D3D11_RESOURCE_MISC_SHARED;
    textures_.push_back(host_.texture(kWidth, kHeight, Filled(colour).data(), options));
    return host_.sharedHandle(textures_.back().get());
  }
  // New pixels in a texture handed over before: what a client does with the
  // texture of a buffer it flipped back to.
  void refill(uint64_t handle, Rgba colour) {
    auto shared = host_.openShared(handle);
    host_.context->UpdateSubresource(shared.get(), 0, nullptr, Filled(colour).data(), kWidth * 4, 0);
    host_.context->Flush();
  }

  // Writes the eyes' slots of the write buffer (0: no image for that eye)
  // and flips it, as a client does.
  void submit(Layer& layer, uint64_t left, uint64_t right) {
    const int buffer = Quor::LoadWriteIndex(*layer.region);
    const uint64_t handles[2] = {left, right};
    for (int eye = 0; eye < 2; ++eye) {
      Quor::LayerSlot& slot = layer.region->slots[Quor::LayerRegion::slotIndex(eye + 1, buffer)];
      std::memset(&slot, 0, sizeof slot);
      std::memcpy(slot.sharedTextureInfo, &handles[eye], sizeof handles[eye]);
      slot.frameNumber = ++layer.frame;
      slot.timestampNs = Quor::SteadyNowNs();
    }
    Quor::RegionSwapLock lock(*layer.region);
    lock.lock();
    Quor::StoreWriteIndex(*layer.region, static_cast<uint8_t>(1 - buffer));
    lock.unlock();
  }

  // One refresh, and the display image it left.
  std::vector<uint8_t> refresh() {
    now_ = Quor::SteadyNowNs();
    {
      std::lock_guard lock(pidsMutex_);
      for (uint64_t pid : pids_) registry_.touchProcess(pid, now_);
    }
    loop_.refresh(now_);
    return composer_.readDisplay();
  }
  void keepAlive(uint64_t pid) {
    std::lock_guard lock(pidsMutex_);
    pids_.push_back(pid);
  }
  // The process falls silent and is forgotten, as the request thread
  // forgets it (any thread).
  void forget(uint64_t pid) {
    std::lock_guard lock(pidsMutex_);
    std::erase(pids_, pid);
    const int64_t now = Quor::SteadyNowNs();
    registry_.touchProcess(pid, now - 10'000'000'000);
    registry_.forgetSilent(now, 5'000'000'000);
  }
  std::string statistics() const { return loop_.statistics(); }

 private:
  static std::vector<uint32_t> Filled(Rgba c) {
    return std::vector<uint32_t>(kWidth * kHeight,
                                 c[0] | (c[1] << 8) | (c[2] << 16) | (static_cast<uint32_t>(c[3]) << 24));
  }

  QuorTest::D3D11TestDevice host_;
  std::vector<Quor::ComPtr<ID3D11Texture2D>> textures_;
  QuorCompositor::CompositorOptions options_;
  ClientRegistry registry_;
  QuorCompositor::Composer composer_;
  QuorCompositor::DisplayLoop loop_;
  std::mutex pidsMutex_;
  std::vector<uint64_t> pids_;
  int64_t now_ = Quor::SteadyNowNs();
};

Rgba At(const std::vector<uint8_t>& image, int eye, int x = 8, int y = 8) {
  const size_t i = (static_cast<size_t>(y) * 2 * kWidth + static_cast<size_t>(eye * kWidth + x)) * 4;
  return {image[i], image[i + 1], image[i + 2], image[i + 3]};
}

::testing::AssertionResult Near(Rgba got, Rgba want) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(got[i] - want[i]) > 2) {
      return ::testing::AssertionFailure() << "got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << ","
                                           << int(got[3]) << " want " << int(want[0]) << "," << int(want[1]) << ","
                                           << int(want[2]) << "," << int(want[3]);
    }
  }
  return ::testing::AssertionSuccess();
}

const uint64_t kPid = 0x7ffe0000u + static_cast<uint64_t>(getpid());
constexpr Rgba kRed{200, 0, 0, 255}, kYellow{200, 200, 0, 255}, kGreenHalf{0, 200, 0, 128},
    kBlueHalf{0, 0, 200, 128}, kGrey{90, 90, 90, 255}, kBlack{0, 0, 0, 255};
// kGreenHalf over kRed, then kBlueHalf over that; and kBlueHalf over kRed.
constexpr Rgba kRedGreenBlue{50, 50, 100, 255}, kRedBlue{100, 0, 100, 255};

// A base layer (red) of kPid; a blended overlay (half blue) and an opaque
// top layer (grey, in the right eye too when `topInBothEyes`) of `upper`.
// Returns the top layer.
Layer Stack(Composition& c, uint64_t upper, bool topInBothEyes) {
  Layer base = c.add(kPid, kBase);
  Layer overlay = c.add(upper, kOverlay);
  Layer top = c.add(upper, kTop, true);
  c.submit(base, c.texture(kRed), c.texture(kRed));
  c.submit(overlay, c.texture(kBlueHalf), c.texture(kBlueHalf));
  c.submit(top, c.texture(kGrey), topInBothEyes ? c.texture(kGrey) : 0);
  return top;
}

// Blended layers are blended in their order (by type, then registration),
// in each eye over what that eye has; a layer with no image for one eye
// leaves that eye alone. A base layer under the topmost one is covered, and
// the image is exactly the one without it.
TEST(CompositorServiceCompose, BlendedLayersKeepTheirOrderInEachEye) {
  std::vector<uint8_t> withCovered, without;
  for (const bool covered : {true, false}) {
    Composition c;
    c.keepAlive(kPid);
    // Announced out of order: the later overlay type is announced first.
    Layer top = c.add(kPid, kOverlay + 1);
    Layer coveredBase;
    if (covered) coveredBase = c.add(kPid, kBase);
    Layer base = c.add(kPid, kBase);
    Layer overlay = c.add(kPid, kOverlay);
    if (covered) c.submit(coveredBase, c.texture(kYellow), c.texture(kYellow));
    c.submit(base, c.texture(kRed), c.texture(kRed));
    c.submit(overlay, c.texture(kGreenHalf), 0);  // the left eye only
    c.submit(top, c.texture(kBlueHalf), c.texture(kBlueHalf));
    const auto image = c.refresh();
    EXPECT_TRUE(Near(At(image, 0), kRedGreenBlue));
    EXPECT_TRUE(Near(At(image, 1), kRedBlue));
    (covered ? withCovered : without) = image;
    if (covered) {
      // Counted as shown, though nothing of it is drawn.
      EXPECT_NE(c.statistics().find("layer " + coveredBase.guid + ": shown 1:"), std::string::npos) << c.statistics();
    }
  }
  EXPECT_EQ(withCovered, without);
}

// The topmost opaque layer covers the ones under it only when it is drawn:
// when it is skipped for a refresh, whatever the reason, the layers under
// it show, and when it comes back it covers them again.
TEST(CompositorServiceCompose, TheLayersUnderShowWhenTheTopmostOpaqueOneIsNotDrawn) {
  struct Case {
    const char* what;
    void (*breakIt)(Composition&, Layer&);
    void (*mendIt)(Composition&, Layer&);
  };
  const Case cases[] = {
      {"its lock is held", [](Composition&, Layer& l) { l.region->swapLock = 1; },
       [](Composition&, Layer& l) { l.region->swapLock = 0; }},
      {"its region is damaged", [](Composition&, Layer& l) { l.region->writeIndex = 9; },
       [](Composition&, Layer& l) { l.region->writeIndex = 1; }},  // as its one flip left it
      {"its textures name nothing", [](Composition& c, Layer& l) { c.submit(l, 0x7ffffff0, 0x7ffffff0); },
       [](Composition& c, Layer& l) { c.submit(l, c.texture(kGrey), c.texture(kGrey)); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Composition c;
    c.keepAlive(kPid);
    Layer top = Stack(c, kPid, true);
    EXPECT_TRUE(Near(At(c.refresh(), 0), kGrey));
    test.breakIt(c, top);
    auto image = c.refresh();
    EXPECT_TRUE(Near(At(image, 0), kRedBlue));
    EXPECT_TRUE(Near(At(image, 1), kRedBlue));
    test.mendIt(c, top);
    image = c.refresh();
    EXPECT_TRUE(Near(At(image, 0), kGrey));
    EXPECT_TRUE(Near(At(image, 1), kGrey));
  }
}

// An eye left as it was must be exactly what composing it anew gives; and
// a texture handed over again with a new frame (a client's buffer it
// flipped back to) holds new pixels, which must show.
TEST(CompositorServiceCompose, RepeatedFramesShowWhatANewCompositionWould) {
  Composition c;
  c.keepAlive(kPid);
  Layer base = c.add(kPid, kBase);
  Layer overlay = c.add(kPid, kOverlay);
  const uint64_t baseTexture = c.texture(kRed), overlayTexture = c.texture(kGreenHalf);
  c.submit(base, baseTexture, baseTexture);
  c.submit(overlay, overlayTexture, overlayTexture);
  const auto first = c.refresh();
  EXPECT_EQ(c.refresh(), first);  // every frame repeated

  c.refill(baseTexture, kGrey);
  c.submit(base, baseTexture, baseTexture);
  const auto newBase = c.refresh();
  EXPECT_NE(newBase, first);
  c.refill(overlayTexture, kBlueHalf);
  c.submit(overlay, overlayTexture, overlayTexture);
  const auto newOverlay = c.refresh();
  EXPECT_TRUE(Near(At(newOverlay, 1), {45, 45, 145, 255}));

  // The same layers composed from scratch.
  Composition fresh;
  fresh.keepAlive(kPid);
  Layer b = fresh.add(kPid, kBase), o = fresh.add(kPid, kOverlay);
  fresh.submit(b, fresh.texture(kGrey), fresh.texture(kGrey));
  fresh.submit(o, fresh.texture(kBlueHalf), fresh.texture(kBlueHalf));
  EXPECT_EQ(fresh.refresh(), newOverlay);

  // Nothing left: black, however it was before.
  c.forget(kPid);
  const auto none = c.refresh();
  EXPECT_TRUE(Near(At(none, 0), kBlack));
  EXPECT_TRUE(Near(At(none, 1), kBlack));
}

// The layers of a process that goes while refreshes run (its silence
// noticed by the request thread) are composed until the snapshot that
// holds them ends, then never again.
TEST(CompositorServiceCompose, AProcessThatGoesDuringRefreshes) {
  Composition c;
  const uint64_t other = kPid + 1;
  c.keepAlive(kPid);
  c.keepAlive(other);
  Stack(c, other, false);
  std::atomic<bool> gone{false};
  std::thread requests([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.forget(other);
    gone.store(true);
  });
  while (!gone.load()) {
    const auto image = c.refresh();
    // Either both of its layers are composed or neither.
    const bool shown = Near(At(image, 0), kGrey);
    EXPECT_TRUE(shown || Near(At(image, 0), kRed)) << "left";
    EXPECT_TRUE(Near(At(image, 1), shown ? kRedBlue : kRed)) << "right";
  }
  requests.join();
  const auto image = c.refresh();
  EXPECT_TRUE(Near(At(image, 0), kRed));
  EXPECT_TRUE(Near(At(image, 1), kRed));
}

}  // namespace
