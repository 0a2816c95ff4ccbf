// Reads a layer's completed buffer as the compositor does: under the
// region's spin lock, the slots of both eyes and the images of their shared
// textures, which the client cannot write to again before it flips, and it
// cannot flip while the lock is held.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/Pose.h"
#include "tools/host/TestScene.h"

struct ID3D11Device;
struct ID3D11DeviceContext;
struct ID3D11Texture2D;

namespace Quor {
struct LayerRegion;
}

namespace QuorTest {

// One eye's slot of the completed buffer.
struct EyeView {
  uint64_t frameNumber = 0;
  Pose pose{};
  QuorHost::SceneReading scene;  // what the eye's image shows
};

class CompletedBuffer {
 public:
  // Opens the region of the layer `guid` and a device for its textures.
  explicit CompletedBuffer(const std::string& guid);
  ~CompletedBuffer();
  CompletedBuffer(const CompletedBuffer&) = delete;
  CompletedBuffer& operator=(const CompletedBuffer&) = delete;
  bool opened() const { return region_ && device_; }

  // Both eyes, left first; nothing if the region cannot be read.
  std::optional<std::array<EyeView, 2>> read();

 private:
  QuorHost::SceneReading readImage(uint64_t handle);

  HANDLE mapping_ = nullptr;
  Quor::LayerRegion* region_ = nullptr;
  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  std::map<uint64_t, ID3D11Texture2D*> textures_;  // opened once per shared handle
};

}  // namespace QuorTest
