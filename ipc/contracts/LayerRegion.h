// The shared-memory record of one compositor layer: a binary layout shared
// with the compositor process (little-endian, offsets in bytes). The client
// fills the two slots of the buffer `writeIndex` names and flips `writeIndex`
// under `swapLock`; the compositor reads the other buffer's slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QuorUnityFuncs.h"  // Pose

namespace Quor {

// The pose as written into a slot: the standing position (pose bytes 68 to
// 79) is not sent to the compositor.
struct RegionPose {
  int32_t reserved;        // written as 0
  uint8_t padding[4];
  uint8_t poseHead[68];    // Pose bytes 0 to 67: identifier, time stamp, orientation, vectors, position
  uint8_t poseTail[24];    // Pose bytes 80 to 103
};
static_assert(sizeof(RegionPose) == 100 && alignof(RegionPose) == 4);
static_assert(offsetof(RegionPose, poseHead) == 8 && offsetof(RegionPose, poseTail) == 76);

// One eye of one buffer.
struct LayerSlot {
  uint8_t sharedTextureInfo[128];  // the SharedTextureInfo of the shared texture holding the image
  uint64_t frameNumber;            // the layer's frame counter after this eye's submission
  int64_t timestampNs;             // steady clock when the slot was written
  RegionPose pose;
  uint8_t padding[4];
};
static_assert(sizeof(LayerSlot) == 248);
static_assert(offsetof(LayerSlot, frameNumber) == 128 && offsetof(LayerSlot, timestampNs) == 136 &&
              offsetof(LayerSlot, pose) == 144);

inline constexpr size_t kLayerRegionSize = 1008;
inline constexpr int kLeftEye = 1;
inline constexpr int kRightEye = 2;

struct LayerRegion {
  LayerSlot slots[4];   // left buffer 0, left buffer 1, right buffer 0, right buffer 1
  uint8_t writeIndex;   // client, under swapLock: the buffer the client fills next
  uint8_t padding[3];
  int32_t swapLock;     // 0 free, 1 held; shared with the compositor process
  int32_t idealWidth;   // written by the compositor
  int32_t idealHeight;  // written by the compositor

  // The slot of eye 1 (left) or 2 (right) in buffer b (0 or 1).
  static constexpr int slotIndex(int eye, int buffer) { return eye == kLeftEye ? buffer : buffer + 2; }
};
static_assert(sizeof(LayerRegion) == kLayerRegionSize);
static_assert(offsetof(LayerRegion, slots[1]) == 248 && offsetof(LayerRegion, slots[2]) == 496 &&
              offsetof(LayerRegion, slots[3]) == 744);
static_assert(offsetof(LayerRegion, writeIndex) == 992 && offsetof(LayerRegion, swapLock) == 996 &&
              offsetof(LayerRegion, idealWidth) == 1000 && offsetof(LayerRegion, idealHeight) == 1004);

// The slot's form of a pose.
inline RegionPose ToRegionPose(const Pose& pose) noexcept {
  RegionPose out{};
  const auto* bytes = reinterpret_cast<const uint8_t*>(&pose);
  std::memcpy(out.poseHead, bytes, sizeof out.poseHead);
  std::memcpy(out.poseTail, bytes + 80, sizeof out.poseTail);
  return out;
}

}  // namespace Quor
