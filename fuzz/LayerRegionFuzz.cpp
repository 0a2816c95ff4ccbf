// A layer region as a hostile or broken compositor leaves it: the words the
// client reads there (the write index and the swap lock; the ideal size was
// read at creation) hold input-chosen values, and while the client submits a
// frame and waits for the render pose a second thread keeps changing them
// between two values each, as a live compositor taking the lock and a stray
// writer would. Submission and wait must end in a result code, never write
// outside the region, and never leave the swap lock taken by the client.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include <windows.h>

#include <google/protobuf/stubs/logging.h>

#include "common/platform/ThreadName.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "fuzz/CompositorHarness.h"
#include "fuzz/FuzzInput.h"

namespace {

using QuorFuzz::CompositorHarness;
using QuorFuzz::FuzzInput;

CompositorHarness::Layer gLayer;

// The compositor's frame signal, set as a display loop running at 2 kHz
// would, so that a wait ends within half a millisecond instead of after its
// 200 ms. Runs as long as the process.
void StartDisplayTicks(void* frameSync) {
  std::thread([frameSync] {
    Quor::SetThreadName("FuzzDisplayTicks");
    for (;;) {
      SetEvent(frameSync);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }).detach();
}

// Flips the write index and the lock word between two values each until
// stopped. A word that stays held means a hung compositor: each frame then
// waits out the client's limit, so the input asks for it explicitly.
class Scribbler {
 public:
  Scribbler(Quor::LayerRegion& region, uint8_t indexA, uint8_t indexB, int32_t lockA, bool flipLock)
      : region_(region), indexA_(indexA), indexB_(indexB), lockA_(lockA), flipLock_(flipLock) {
    thread_ = std::thread([this] {
      Quor::SetThreadName("FuzzScribbler");
      std::atomic_ref<uint8_t> index(region_.writeIndex);
      std::atomic_ref<int32_t> lock(region_.swapLock);
      while (!stop_.load(std::memory_order_relaxed)) {
        index.store(indexA_, std::memory_order_relaxed);
        if (flipLock_) lock.store(lockA_, std::memory_order_relaxed);
        std::this_thread::yield();
        index.store(indexB_, std::memory_order_relaxed);
        if (flipLock_) lock.store(0, std::memory_order_relaxed);
        std::this_thread::yield();
      }
    });
  }
  ~Scribbler() {
    stop_.store(true);
    thread_.join();
  }

 private:
  Quor::LayerRegion& region_;
  uint8_t indexA_, indexB_;
  int32_t lockA_;
  bool flipLock_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void Frame(CompositorHarness& harness, FuzzInput& input) {
  Quor::LayerSubmitInfo info = harness.frame(gLayer.id);
  const uint8_t eyes = input.byte() % 4;
  if (!(eyes & 1)) info.left.texture = nullptr;
  if (!(eyes & 2)) info.right.texture = nullptr;
  harness.client().submitGroup(&info, 1);
  Pose pose{};
  harness.client().WaitForRenderPose(input.flag() ? &pose : nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
  gLayer = CompositorHarness::instance().makeLayer();
  StartDisplayTicks(gLayer.frameSync);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CompositorHarness& harness = CompositorHarness::instance();
  Quor::LayerRegion& region = *gLayer.region;
  FuzzInput input(data, size);
  const uint8_t index = input.byte();
  const int32_t lock = input.integer<int32_t>();
  const bool stuck = input.byte() == 0xa5;  // a lock word that stays held
  std::atomic_ref<uint8_t>(region.writeIndex).store(index);
  std::atomic_ref<int32_t>(region.swapLock).store(stuck ? lock : 0);
  const int frames = 1 + input.byte() % 3;
  if (input.flag()) {
    Scribbler scribbler(region, input.byte(), input.byte(), input.integer<int32_t>(), input.flag());
    for (int i = 0; i < frames; ++i) Frame(harness, input);
  } else {
    for (int i = 0; i < frames; ++i) Frame(harness, input);
  }
  // The client takes the lock only for a flip and gives it back: a word it
  // left held would stop the compositor for good. (The scribbler's last
  // write, before it stops, frees the word too.)
  if (!stuck && std::atomic_ref<int32_t>(region.swapLock).load() != 0) __builtin_trap();
  // A healthy region for the next input.
  std::atomic_ref<int32_t>(region.swapLock).store(0);
  std::atomic_ref<uint8_t>(region.writeIndex).store(0);
  return 0;
}
