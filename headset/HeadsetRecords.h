// The records the headset client writes for its callers. Their layouts are
// binary interfaces (little-endian, each record 8-byte aligned), fixed here
// by static assertions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/Pose.h"

namespace QuorPublic {

// What GetSoftwareVersions reports: this client's version, the runtime's
// (-1 when it could not be asked) and the headset's firmware.
struct SoftwareVersions {
  int32_t clientMajor;
  int32_t clientMinor;
  int32_t clientBuild;
  int32_t clientProtocol;
  int32_t runtimeMajor;
  int32_t runtimeMinor;
  int32_t runtimeBuild;
  int32_t firmware;  // -1 when the headset state could not be read
  int32_t fixedA;    // 51
  int32_t fixedB;    // 40
  bool tooOldHeadset;
  uint8_t reserved[3];
};
static_assert(offsetof(SoftwareVersions, firmware) == 28 && offsetof(SoftwareVersions, tooOldHeadset) == 40);
static_assert(sizeof(SoftwareVersions) == 44, "eleven 4-byte fields");

// Three zero-terminated 7-bit texts.
struct alignas(8) HardwareInfo {
  char serialNumber[256];
  char manufacturer[256];
  char modelName[256];
};
static_assert(sizeof(HardwareInfo) == 768 && offsetof(HardwareInfo, modelName) == 512);

struct alignas(8) GazeVector {
  uint64_t frameId;
  uint64_t timestamp;
  float vector[3];
  uint32_t reserved;  // zero
};
static_assert(sizeof(GazeVector) == 32 && offsetof(GazeVector, vector) == 16);

struct alignas(8) GazeConvergence {
  uint64_t frameId;
  uint64_t timestamp;
  float rayOrigin[3];
  float rayDirection[3];
  float value1;
  float value2;
  uint8_t flag;  // 0 or 1
  uint8_t reserved[7];
};
static_assert(offsetof(GazeConvergence, rayDirection) == 28 && offsetof(GazeConvergence, value2) == 44 &&
              offsetof(GazeConvergence, flag) == 48 && sizeof(GazeConvergence) == 56);

// An eye's 8-byte eye pair and the 64-byte gaze block, passed through as the
// service wrote them.
struct EyePair {
  uint8_t bytes[8];
};
static_assert(sizeof(EyePair) == 8);
struct alignas(8) GazeBlock {
  uint8_t bytes[64];
};
static_assert(sizeof(GazeBlock) == 64);

// A camera image: `data` points into the client's copy buffer and stays valid
// until the next call of the same operation or the client's destruction.
struct alignas(8) ImageData {
  uint64_t timestamp;
  int32_t kind;  // 0 eye image, 1 position image
  uint32_t reserved;
  const uint8_t* data;
  uint64_t byteCount;
};
static_assert(offsetof(ImageData, data) == 16 && sizeof(ImageData) == 32);

// Status values: 0 none, 1 good, 2 uncalibrated, 3 stale, 4 absent, 5 error;
// an error field holds an ErrorCode when its status is 5, else 0.
struct alignas(8) SystemHealth {
  int32_t headsetStatus;
  int32_t headsetError;
  int32_t positionStatus;
  int32_t positionError;
  int32_t eyeStatus;
  int32_t eyeError;
  int32_t positionHardwareStatus;
  int32_t eyeHardwareStatus;
};
static_assert(sizeof(SystemHealth) == 32 && offsetof(SystemHealth, eyeHardwareStatus) == 28);

struct alignas(8) EyeValues {
  uint64_t frameId;
  uint64_t timestamp;
  float leftB, leftA, commonE, rightB, rightA, commonF, commonC, commonD;  // each divided by 1000
};
static_assert(sizeof(EyeValues) == 48 && offsetof(EyeValues, commonD) == 44);

struct alignas(8) Matrix4 {
  float m[16];
};
static_assert(sizeof(Matrix4) == 64);

struct alignas(8) RawProjection {
  float left, right, top, bottom;
};
static_assert(sizeof(RawProjection) == 16);

struct CalibrationTick {
  bool stop;
  uint8_t reserved[3];
  float x, y, z;
  float scale;
};
static_assert(offsetof(CalibrationTick, x) == 4 && offsetof(CalibrationTick, scale) == 16);
static_assert(sizeof(CalibrationTick) == 20);

struct alignas(8) LedBrightness {
  float defaultLeft, defaultRight, currentLeft, currentRight;
};
static_assert(sizeof(LedBrightness) == 16);

}  // namespace QuorPublic
