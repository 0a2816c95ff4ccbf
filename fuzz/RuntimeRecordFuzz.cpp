// The runtime's data records as a hostile or broken runtime writes them: the
// target's regions (real named shared memory that the headset client holds
// open) get input-chosen bytes anywhere, and, while the client's queries
// read them, a second thread keeps changing one stretch of them between two
// values, so that reads are torn too. Every query must return a code and
// stay inside its buffers; an image's data must lie inside the copy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/Pose.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/HeadsetHarness.h"
#include "fuzz/Tearing.h"


namespace {

using QuorFuzz::FuzzInput;
using QuorFuzz::HeadsetHarness;
using QuorFuzz::Tearing;
using QuorPublic::ErrorCode;

constexpr int kMaxPatches = 32;
constexpr int kMaxQueries = 16;
constexpr size_t kMaxTear = 16;

void Touch(const QuorPublic::ImageData& image, ErrorCode code) {
  if (code != ErrorCode::None) return;
  volatile uint8_t sum = 0;
  const auto* bytes = static_cast<const uint8_t*>(image.data);
  for (uint64_t i = 0; i < image.byteCount; i += 4096) sum = sum + bytes[i];
  if (image.byteCount != 0) sum = sum + bytes[image.byteCount - 1];
}

void Query(Quor::ClientHeadset& client, FuzzInput& input) {
  const uint8_t op = input.byte() % 24;
  bool flag = false;
  int value = 0;
  Pose pose{};
  QuorPublic::GazeVector left{}, right{};
  QuorPublic::Matrix4 leftMatrix{}, rightMatrix{};
  QuorPublic::RawProjection leftRaw{}, rightRaw{};
  switch (op) {
    case 0: client.GetHmdPose(&pose); break;
    case 1: client.GetPoseByIndex(input.byte() % 4, &pose); break;
    case 2: client.GetGazeVector(input.byte() % 6, &left); break;
    case 3: client.GetGazeVectors(&left, input.flag() ? &right : nullptr); break;
    case 4: { QuorPublic::GazeConvergence c{}; client.GetGazeConvergence(&c); break; }
    case 5: { QuorPublic::EyePair l{}, r{}; client.GetEyePairs(&l, &r); break; }
    case 6: client.CheckEyesClosed(&value); break;
    case 7: client.IsHardwareConnected(&flag); break;
    case 8: client.IsHardwareReady(&flag); break;
    case 9: client.IsMotionReady(&flag); break;
    case 10: client.IsEyeTrackingEnabled(&flag); client.IsEyeTrackingCalibrated(&flag); break;
    case 11: client.IsEyeTrackingReady(&flag); client.IsPositionReady(&flag); break;
    case 12: client.GetHeadsetStateFlag(); client.IsEyeTrackingActive(); client.GetHeadsetStateValue(&value); break;
    case 13: { float iod; client.GetIOD(&iod); break; }
    case 14: client.GetRawProjectionValues(&leftRaw, input.flag() ? &rightRaw : nullptr); break;
    case 15: client.GetEyeToHeadMatrices(&leftMatrix, &rightMatrix); break;
    case 16:
    case 17: {
      float planes[2];
      input.fill(planes, sizeof planes);
      if (op == 16) client.GetProjectionMatricesLH(planes[0], planes[1], &leftMatrix, &rightMatrix);
      else client.GetProjectionMatricesRH(planes[0], planes[1], &leftMatrix, &rightMatrix);
      break;
    }
    case 18: { QuorPublic::ImageData image{}; Touch(image, client.GetEyeImageData(&image)); break; }
    case 19: { QuorPublic::ImageData image{}; Touch(image, client.GetPositionImageData(&image)); break; }
    case 20: { QuorPublic::EyeValues values{}; client.GetEyeValues(&values); break; }
    case 21: client.GetGazeBlock(); break;
    case 22: { QuorPublic::SystemHealth health{}; client.GetSystemHealth(&health, false); break; }
    default: { QuorPublic::SoftwareVersions versions{}; client.GetSoftwareVersions(&versions); break; }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HeadsetHarness::instance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadsetHarness& harness = HeadsetHarness::instance();
  FuzzInput input(data, size);
  harness.applyPatches(input, input.byte() % (kMaxPatches + 1));
  {
    // The torn stretch: a region, an offset, and the two values it flips between.
    const size_t index = input.byte() % HeadsetHarness::kTypes.size();
    const size_t length = input.byte() % (kMaxTear + 1);
    const size_t regionSize = harness.regionSize(index);
    size_t offset = input.integer<uint32_t>() % regionSize;
    if (input.flag()) offset = regionSize - 8;  // an image record's end stamp
    const size_t span = length < regionSize - offset ? length : regionSize - offset;
    harness.markPatched(index, offset, span);
    Tearing tearing(harness.region(index) + offset, input.bytes(span), input.bytes(span));
    for (int i = 0; i < kMaxQueries && !input.empty(); ++i) Query(harness.client(), input);
  }
  harness.undoPatches();
  return 0;
}
