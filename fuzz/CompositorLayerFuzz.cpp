// The compositor stand-in reading the layer regions its clients write: a
// client (hostile, broken, or killed half way) leaves any bytes in its
// region — write index, lock word, and each slot's shared-texture name,
// frame number, time stamp and pose — and in the header of a shared texture
// a slot names. While a refresh reads them, a second thread may keep
// changing one stretch of a region. Every refresh must end, compose what is
// sound and skip the rest, without a crash or undefined behaviour.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/platform/Clock.h"
#include "ipc/contracts/LayerRegion.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/Tearing.h"
#include "services/compositor/ClientRegistry.h"
#include "services/compositor/Composer.h"
#include "services/compositor/CompositorOptions.h"
#include "services/compositor/DisplayLoop.h"
#include "services/compositor/LayerRegionHost.h"
#include "tests/support/HostDevice.h"

namespace {

using QuorFuzz::FuzzInput;
using QuorFuzz::Tearing;

constexpr int kSize = 32;
constexpr size_t kHeaderBytes = 64;
constexpr size_t kMaxTear = 16;

// The header of a shared texture, writable from here as another process
// holding the texture could write it; restored after every input.
class TextureHeader {
 public:
  explicit TextureHeader(uint64_t handle) {
    char name[32];
    std::snprintf(name, sizeof name, "/quor.d3d11.%08X", static_cast<unsigned>(handle));
    const int fd = shm_open(name, O_RDWR, 0);
    if (fd < 0) throw std::runtime_error(std::string("cannot open ") + name);
    bytes_ = static_cast<uint8_t*>(mmap(nullptr, kHeaderBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    if (bytes_ == MAP_FAILED) throw std::runtime_error(std::string("cannot map ") + name);
    std::memcpy(original_, bytes_, kHeaderBytes);
  }
  uint8_t* bytes() { return bytes_; }
  void restore() { std::memcpy(bytes_, original_, kHeaderBytes); }

 private:
  uint8_t* bytes_ = nullptr;
  uint8_t original_[kHeaderBytes];
};

struct Fixture {
  QuorTest::HostDevice host;
  std::vector<uint64_t> handles;  // sound shared textures; the last one's header is scribbled on
  QuorCompositor::CompositorOptions options;
  QuorCompositor::ClientRegistry registry;
  QuorCompositor::Composer composer{kSize, kSize};
  QuorCompositor::DisplayLoop loop;
  std::vector<Quor::LayerRegion*> regions;
  TextureHeader* header = nullptr;
  uint64_t processId = 0x7fff0000u + static_cast<uint64_t>(getpid());

  Fixture()
      : loop((options.idealWidth = kSize, options.idealHeight = kSize, options), registry, composer,
             [](const std::string&) {}, [](const std::string&) {}) {
    handles.push_back(host.sharedTexture(kSize, kSize, {255, 0, 0, 255}));
    handles.push_back(host.sharedTexture(kSize / 2, kSize, {0, 255, 0, 128}));
    handles.push_back(host.sharedTexture(kSize, kSize, {0, 0, 255, 255}));
    header = new TextureHeader(handles.back());
    const int32_t types[] = {0, 65536};
    for (int i = 0; i < 2; ++i) {
      QuorCompositor::LayerSettings settings;
      settings.clientType = types[i];
      std::string name, error;
      const std::string guid = "fuzz-" + std::to_string(getpid()) + "-" + std::to_string(i);
      if (registry.addLayer(guid, processId, settings, kSize, kSize, Quor::SteadyNowNs(), name, error) ==
          QuorCompositor::ClientRegistry::Outcome::Failed) {
        throw std::runtime_error("cannot add a layer: " + error);
      }
    }
    for (const auto& layer : registry.snapshot().layers) regions.push_back(&layer->region->region());
  }
};

Fixture* gFixture = nullptr;

uint64_t HandleFrom(FuzzInput& input) {
  const uint8_t choice = input.byte() % 6;
  if (choice < gFixture->handles.size()) return gFixture->handles[choice];
  if (choice == 3) return 0;
  if (choice == 4) return gFixture->handles[0] + 4 * (1 + input.byte());  // a name nothing has
  return input.integer<uint64_t>();
}

void WriteRegion(Quor::LayerRegion& region, FuzzInput& input) {
  std::memset(&region, 0, sizeof region);
  for (Quor::LayerSlot& slot : region.slots) {
    const uint8_t fields = input.byte();
    const uint64_t handle = HandleFrom(input);
    std::memcpy(slot.sharedTextureInfo, &handle, sizeof handle);
    if (fields & 1) input.fill(slot.sharedTextureInfo + 8, sizeof slot.sharedTextureInfo - 8);
    if (fields & 2) slot.frameNumber = input.integer<uint64_t>();
    if (fields & 4) slot.timestampNs = input.integer<int64_t>();
    if (fields & 8) input.fill(&slot.pose, sizeof slot.pose);
  }
  region.writeIndex = input.byte() % 4 == 0 ? input.byte() : input.byte() & 1;
  region.swapLock = input.byte() == 0x5a ? input.integer<int32_t>() : 0;  // a lock left held, now and then
  region.idealWidth = input.integer<int32_t>();
  region.idealHeight = input.integer<int32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Made once, and let go at exit: its shared textures are named objects of
  // the machine, and a holder that never releases them leaves their names.
  // Once only: the replay test may start the target again in one process.
  if (gFixture) return 0;
  gFixture = new Fixture();
  std::atexit([] {
    delete gFixture->header;
    delete gFixture;
    gFixture = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gFixture) LLVMFuzzerInitialize(nullptr, nullptr);
  Fixture& fixture = *gFixture;
  FuzzInput input(data, size);
  for (Quor::LayerRegion* region : fixture.regions) WriteRegion(*region, input);
  const uint8_t headerFields = input.byte();
  for (int field = 0; field < 8; ++field) {
    if (headerFields & (1u << field)) input.fill(fixture.header->bytes() + 4 * field, 4);
  }
  // Textures are opened afresh, so that the scribbled header is read.
  fixture.composer.retainOnly({}, {});
  const int64_t now = Quor::SteadyNowNs();
  fixture.registry.touchProcess(fixture.processId, now);
  if (input.flag()) {
    const size_t which = input.byte() % fixture.regions.size();
    const size_t length = input.byte() % (kMaxTear + 1);
    const size_t offset = input.integer<uint16_t>() % (Quor::kLayerRegionSize - length);
    auto* at = reinterpret_cast<uint8_t*>(fixture.regions[which]) + offset;
    Tearing tearing(at, input.bytes(length), input.bytes(length));
    fixture.loop.refresh(now);
  } else {
    fixture.loop.refresh(now);
  }
  fixture.header->restore();
  for (Quor::LayerRegion* region : fixture.regions) std::memset(region, 0, sizeof *region);
  return 0;
}
