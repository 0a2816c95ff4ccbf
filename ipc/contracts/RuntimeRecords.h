// The records the runtime service publishes in its named shared-memory
// regions, one region per DataType. Both ends use these layouts: the headset
// client copies them whole out of a region, quor-runtime writes them.
// Little-endian, IEEE-754 floats; the reserved bytes belong to the service.
// A flag is a byte that is set when it is not zero: held as uint8_t, not
// bool, because the service (or a damaged region) may put any byte there and
// a bool holding anything but 0 or 1 is undefined.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quor {

struct HeadsetStateRecord {  // DataType::HeadsetState, 184 bytes
  int32_t error;
  uint8_t reserved4[4];
  int64_t now;  // service time; "recent" means now - last update < 500
  uint8_t reserved16[21];
  uint8_t eyeFlag1;
  uint8_t eyeFlag2;
  uint8_t positionFlag1;
  uint8_t positionFlag2;
  uint8_t orientationFlag;
  uint8_t hardwareFlag;
  uint8_t reserved43;
  uint32_t firmwareVersion;  // non-zero: hardware connected
  uint8_t reserved48[4];
  uint8_t tooOldHeadset;
  uint8_t reserved53[43];
  uint8_t eyeTrackingFlag;
  uint8_t stateFlag97;
  uint8_t eyeTrackingCalibrated;
  uint8_t reserved99[5];
  int64_t lastEyeUpdate;
  uint8_t reserved112[16];
  uint8_t motionFlag;
  uint8_t positionTrackingFlag;
  uint8_t reserved130[2];
  int32_t stateValue132;
  int64_t lastPositionUpdate;
  uint8_t reserved144[40];
};
static_assert(sizeof(HeadsetStateRecord) == 184);
static_assert(offsetof(HeadsetStateRecord, now) == 8 && offsetof(HeadsetStateRecord, eyeFlag1) == 37 &&
              offsetof(HeadsetStateRecord, hardwareFlag) == 42 && offsetof(HeadsetStateRecord, firmwareVersion) == 44 &&
              offsetof(HeadsetStateRecord, tooOldHeadset) == 52 && offsetof(HeadsetStateRecord, eyeTrackingFlag) == 96 &&
              offsetof(HeadsetStateRecord, eyeTrackingCalibrated) == 98 &&
              offsetof(HeadsetStateRecord, lastEyeUpdate) == 104 && offsetof(HeadsetStateRecord, motionFlag) == 128 &&
              offsetof(HeadsetStateRecord, stateValue132) == 132 &&
              offsetof(HeadsetStateRecord, lastPositionUpdate) == 136);

struct PoseEntry {  // 232 bytes; entry 0 of a pose record is the headset
  float orientation[4];  // x, y, z, w
  uint8_t reserved16[64];
  float position[3];
  uint8_t reserved92[48];
  float vectorC[3];
  float vectorD[3];
  float vectorA[3];
  float vectorB[3];
  uint8_t reserved188;
  uint8_t valid;
  uint8_t reserved190[2];
  float orientation2[4];
  uint8_t reserved208[4];
  float standingHeightSource;
  uint8_t reserved216[16];
};
static_assert(sizeof(PoseEntry) == 232);
static_assert(offsetof(PoseEntry, position) == 80 && offsetof(PoseEntry, vectorC) == 140 &&
              offsetof(PoseEntry, vectorD) == 152 && offsetof(PoseEntry, vectorA) == 164 &&
              offsetof(PoseEntry, vectorB) == 176 && offsetof(PoseEntry, valid) == 189 &&
              offsetof(PoseEntry, orientation2) == 192 && offsetof(PoseEntry, standingHeightSource) == 212);

struct PoseRecord {  // DataType::Orientation and DataType::Position, 784 bytes
  int32_t error;
  uint8_t reserved4[4];
  uint64_t poseId;
  uint8_t reserved16[32];
  uint64_t poseTimestamp;
  uint8_t reserved56[28];
  PoseEntry entries[3];
  uint8_t reserved780[4];
};
static_assert(sizeof(PoseRecord) == 784);
static_assert(offsetof(PoseRecord, poseId) == 8 && offsetof(PoseRecord, poseTimestamp) == 48 &&
              offsetof(PoseRecord, entries) == 84);

struct GazeEye {  // 632 bytes
  uint8_t reserved0[548];
  uint8_t eyePair[8];
  uint8_t reserved556[8];
  float gaze[3];
  uint8_t reserved576[32];
  float valueA;  // reported divided by 1000
  float valueB;
  uint8_t reserved616[12];
  uint8_t flags;  // kEyeClosed
  uint8_t reserved629[3];
};
static_assert(sizeof(GazeEye) == 632);
static_assert(offsetof(GazeEye, eyePair) == 548 && offsetof(GazeEye, gaze) == 564 && offsetof(GazeEye, valueA) == 608 &&
              offsetof(GazeEye, flags) == 628);
inline constexpr uint8_t kEyeClosed = 0x20;

struct GazeRecord {  // DataType::Gaze, 1440 bytes
  GazeEye eyes[2];  // left, right
  uint8_t reserved1264[12];
  float convergenceOrigin[3];
  float convergenceDirection[3];
  float convergenceValue1;
  int32_t error;
  uint8_t reserved1308[4];
  int64_t timestamp;  // reported multiplied by 1000
  int64_t frameId;
  float convergenceValue2;
  uint8_t reserved1332[4];
  float commonC, commonD;  // reported divided by 1000
  uint8_t gazeBlock[64];
  float commonE, commonF;
  uint8_t convergenceFlags;  // bit 0: convergence flag
  uint8_t reserved1417[23];
};
static_assert(sizeof(GazeRecord) == 1440);
static_assert(offsetof(GazeRecord, convergenceOrigin) == 1276 && offsetof(GazeRecord, convergenceDirection) == 1288 &&
              offsetof(GazeRecord, convergenceValue1) == 1300 && offsetof(GazeRecord, error) == 1304 &&
              offsetof(GazeRecord, timestamp) == 1312 && offsetof(GazeRecord, frameId) == 1320 &&
              offsetof(GazeRecord, convergenceValue2) == 1328 && offsetof(GazeRecord, commonC) == 1336 &&
              offsetof(GazeRecord, gazeBlock) == 1344 && offsetof(GazeRecord, commonE) == 1408 &&
              offsetof(GazeRecord, convergenceFlags) == 1416);

struct MetricsRecord {  // DataType::Metrics, 512 bytes
  uint8_t reserved0[8];
  int32_t error;
  float leftRaw[4];   // left, right, top, bottom (tangents of the half-angles)
  float rightRaw[4];
  float leftEyeToHead[16];
  float rightEyeToHead[16];  // element 12: half the interocular distance
  uint8_t reserved172[340];
};
static_assert(sizeof(MetricsRecord) == 512);
static_assert(offsetof(MetricsRecord, error) == 8 && offsetof(MetricsRecord, leftRaw) == 12 &&
              offsetof(MetricsRecord, rightRaw) == 28 && offsetof(MetricsRecord, leftEyeToHead) == 44 &&
              offsetof(MetricsRecord, rightEyeToHead) == 108);

// Image regions (DataType::EyeImage 460936 bytes, DataType::PositionImage
// 921736 bytes): a header, the image bytes, and a copy of the frame stamp in
// the last 8 bytes. A writer changes the copy at the end first and the stamp
// at offset 0 last, so a reader's front-to-back copy is whole when both agree.
struct ImageHeader {
  uint64_t frameStamp;
  int32_t error;
  uint8_t reserved12[12];
  uint32_t byteCount;
};
static_assert(offsetof(ImageHeader, byteCount) == 24, "the image bytes follow at offset 28");
inline constexpr size_t kImageDataOffset = 28;
inline constexpr size_t kImageTrailerSize = 8;

}  // namespace Quor
