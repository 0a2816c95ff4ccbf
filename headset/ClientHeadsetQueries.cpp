// The operations that answer from the shared records: headset state, pose,
// gaze, metrics and projections, and the system health summary.
#include <chrono>
#include <cstring>
#include <thread>

#include "common/config/Config.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "common/trace/TraceHooks.h"
#include "headset/ClientHeadsetImpl.h"

namespace Quor {

using QuorPublic::ErrorCode;

namespace {

// Answers questions about the headset by copying one shared record and picking or converting
// fields of it. A typical query checks its out pointers, calls a typed read (readHeadsetState,
// readPose, readGaze or readMetrics), passes on that status, then the record's own error, and
// fills the caller's struct last. The yes/no queries share runHeadsetStateQuery, and the
// projection matrices are built on GetRawProjectionValues. The metrics queries register
// DataType::Metrics themselves when it is missing, while the state, pose and gaze queries rely on
// a registration made beforehand.
bool Overlap(const void* a, const void* b, size_t size) {
  // A null pointer overlaps nothing, so callers can run this test before or after their own null
  // checks with the same result.
  if (!a || !b) return false;
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  // Half-open ranges: with size 16, blocks at 0 and 16 only touch and pass, while 0 and 15
  // collide. Equal pointers always collide.
  return x < y + size && y < x + size;
}

struct CameraOffsets {
  float horizontal, floor, depth;
};

// The first pose that gets as far as needing the offsets triggers the read. A function-local
// static is initialised once even when several threads arrive together.
const CameraOffsets& Offsets() {
  // Read once per process: later changes of the keys are not seen.
  static const CameraOffsets offsets{
      GetConfigFloat(ConfigKeys::POSITION_TRACKING_CAMERA_HORIZ_OFFSET, [] { return 0.0f; }),
      GetConfigFloat(ConfigKeys::POSITION_TRACKING_CAMERA_FLOOR_OFFSET, [] { return 1.0f; }),
      GetConfigFloat(ConfigKeys::POSITION_TRACKING_CAMERA_DEPTH_OFFSET, [] { return 0.0f; })};
  return offsets;
}

// A difference of 499 still counts as recent, 500 does not. Both arguments come from the same
// state record, so the client's own clock plays no part.
bool Recent(int64_t now, int64_t last) { return now - last < 500; }

}  // namespace

// Common frame of the yes/no queries: the caller's bool is written only when both the read and the
// record's own error are clear, and keeps its old value otherwise. The answer is a plain function
// pointer, so the lambdas passed in cannot capture; one that needs the object takes it from the
// first parameter.
ErrorCode ClientHeadsetImpl::runHeadsetStateQuery(bool* out,
                                                  bool (*answer)(ClientHeadsetImpl&, const HeadsetStateRecord&)) {
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  HeadsetStateRecord state;
  const ErrorCode result = readHeadsetState(state);
  if (result != ErrorCode::None) return result;
  if (state.error != 0) return static_cast<ErrorCode>(state.error);
  *out = answer(*this, state);
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::IsHardwareConnected(bool* out) {
  logIsHardwareConnected();
  return runHeadsetStateQuery(out, [](ClientHeadsetImpl&, const HeadsetStateRecord& s) { return s.firmwareVersion != 0; });
}

ErrorCode ClientHeadsetImpl::IsHardwareReady(bool* out) {
  logIsHardwareReady();
  // A subsystem counts only while one of its regions is open. With just Orientation open, eyes and
  // position are true by default and the result is orientationFlag && hardwareFlag. The gaze and
  // eye image regions both stand for the eyes, so either one being open brings in the two eye
  // flags.
  return runHeadsetStateQuery(out, [](ClientHeadsetImpl& self, const HeadsetStateRecord& s) {
    SharedDataMap& map = self.sharedData_;
    const bool eyes = (!map.isOpen(DataType::Gaze) && !map.isOpen(DataType::EyeImage)) || (s.eyeFlag1 && s.eyeFlag2);
    const bool orientation = !map.isOpen(DataType::Orientation) || s.orientationFlag;
    const bool position = !map.isOpen(DataType::Position) || (s.positionFlag1 && s.positionFlag2);
    return eyes && orientation && position && s.hardwareFlag;
  });
}

ErrorCode ClientHeadsetImpl::IsMotionReady(bool* out) {
  logIsMotionReady();
  return runHeadsetStateQuery(out,
                              [](ClientHeadsetImpl&, const HeadsetStateRecord& s) { return s.orientationFlag && s.motionFlag; });
}

ErrorCode ClientHeadsetImpl::IsEyeTrackingEnabled(bool* out) {
  logIsEyeTrackingEnabled();
  return runHeadsetStateQuery(out,
                              [](ClientHeadsetImpl&, const HeadsetStateRecord& s) { return s.eyeTrackingFlag && s.eyeFlag1; });
}

ErrorCode ClientHeadsetImpl::IsEyeTrackingCalibrated(bool* out) {
  logIsEyeTrackingCalibrated();
  return runHeadsetStateQuery(out, [](ClientHeadsetImpl&, const HeadsetStateRecord& s) { return s.eyeTrackingCalibrated != 0; });
}

ErrorCode ClientHeadsetImpl::IsEyeTrackingReady(bool* out) {
  logIsEyeTrackingReady();
  // Stricter than IsEyeTrackingEnabled: it also wants a calibration and an eye update less than
  // 500 before the record's own time, so the answer turns false when eye updates stop while the
  // record goes on being renewed.
  return runHeadsetStateQuery(out, [](ClientHeadsetImpl&, const HeadsetStateRecord& s) {
    return s.eyeFlag1 && s.eyeTrackingFlag && s.eyeTrackingCalibrated && Recent(s.now, s.lastEyeUpdate);
  });
}

ErrorCode ClientHeadsetImpl::IsPositionReady(bool* out) {
  logIsPositionReady();
  return runHeadsetStateQuery(out, [](ClientHeadsetImpl&, const HeadsetStateRecord& s) {
    return s.positionFlag1 && s.positionFlag2 && s.positionTrackingFlag && Recent(s.now, s.lastPositionUpdate);
  });
}

// There is no error channel here: not initialised, not registered, not connected and a failed
// record all come back as false, the same as a cleared flag.
bool ClientHeadsetImpl::GetHeadsetStateFlag() {
  HeadsetStateRecord state;
  if (readHeadsetState(state) != ErrorCode::None || state.error != 0) return false;
  return state.stateFlag97 != 0;
}

// Tests the same two flags as IsEyeTrackingEnabled, but folds each failure into false for callers
// that want no error code.
bool ClientHeadsetImpl::IsEyeTrackingActive() {
  HeadsetStateRecord state;
  if (readHeadsetState(state) != ErrorCode::None || state.error != 0) return false;
  return state.eyeFlag1 && state.eyeTrackingFlag;
}

ErrorCode ClientHeadsetImpl::GetHeadsetStateValue(int* out) {
  HeadsetStateRecord state;
  ErrorCode result = readHeadsetState(state);
  if (result == ErrorCode::None && state.error != 0) result = static_cast<ErrorCode>(state.error);
  // A null out is accepted and leaves just the status. On failure the caller's value is
  // overwritten with -1, unlike the bool queries, which leave theirs alone.
  if (out) *out = result == ErrorCode::None ? state.stateValue132 : -1;
  return result;
}

// The headset is entry 0 of the pose record, the one entry that readPose blanks according to the
// registered types.
ErrorCode ClientHeadsetImpl::GetHmdPose(Pose* out) {
  try {
    logGetHmdPose();
    if (!out) return ErrorCode::API_NullOutPointersOnly;
    return GetPoseByIndex(0, out);
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to get hmd pose: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

ErrorCode ClientHeadsetImpl::GetPoseByIndex(int index, Pose* out) {
  logGetPoseByIndex();
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  // The record is indexed with 0 to 2 only. An index outside that range gets the same code as an
  // entry that is present but not valid, so callers handle both as "not tracked".
  if (index < 0 || index > 2) return ErrorCode::Position_ObjectNotTracked;
  PoseRecord record;
  const ErrorCode result = readPose(record);
  if (result != ErrorCode::None) return result;
  if (record.error != 0) return static_cast<ErrorCode>(record.error);
  const PoseEntry& entry = record.entries[index];
  if (!entry.valid) return ErrorCode::Position_ObjectNotTracked;
  const CameraOffsets& offsets = Offsets();
  logGetPoseByIndex_End();
  // The pose is put together locally and copied out at the end, so an error return leaves the
  // caller's struct untouched.
  Pose pose;
  pose.frameId = record.poseId;
  pose.timestamp = record.poseTimestamp;
  std::memcpy(pose.orientation, entry.orientation, sizeof pose.orientation);
  std::memcpy(pose.vectorA, entry.vectorA, sizeof pose.vectorA);
  std::memcpy(pose.vectorB, entry.vectorB, sizeof pose.vectorB);
  std::memcpy(pose.position, entry.position, sizeof pose.position);
  // The standing position shifts the tracked one by the configured camera offsets, but the height
  // starts from standingHeightSource and not from position[1]. With offsets 0, 1 and 0, a position
  // of (0.1, 0.2, 0.3) and a height source of 0.5 give (0.1, 1.5, 0.3).
  pose.standingPosition[0] = entry.position[0] + offsets.horizontal;
  pose.standingPosition[1] = entry.standingHeightSource + offsets.floor;
  pose.standingPosition[2] = entry.position[2] + offsets.depth;
  std::memcpy(pose.vectorC, entry.vectorC, sizeof pose.vectorC);
  std::memcpy(pose.vectorD, entry.vectorD, sizeof pose.vectorD);
  *out = pose;
  return ErrorCode::None;
}

// Shared by the one-eye and two-eye queries, which do the argument checks first: out must not be
// null here.
ErrorCode ClientHeadsetImpl::readGazeVector(int eye, QuorPublic::GazeVector* out) {
  GazeRecord gaze;
  const ErrorCode result = readGaze(gaze);
  if (result != ErrorCode::None) return result;
  if (gaze.error != 0) return static_cast<ErrorCode>(gaze.error);
  // Eye 2 selects entry 1; other values select entry 0.
  const GazeEye& source = gaze.eyes[eye == 2 ? 1 : 0];
  logGetGazeVector_End();
  QuorPublic::GazeVector vector{};
  vector.frameId = static_cast<uint64_t>(gaze.frameId);
  // The cast comes before the multiplication, so the scaling is done in 64 bits: a record stamp of
  // 5 becomes 5000.
  vector.timestamp = static_cast<uint64_t>(gaze.timestamp) * 1000;
  std::memcpy(vector.vector, source.gaze, sizeof vector.vector);
  *out = vector;
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::GetGazeVector(int eye, QuorPublic::GazeVector* out) {
  logGetGazeVector();
  if (eye == 0 || eye == 3) return ErrorCode::API_InvalidEnumValue;
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  return readGazeVector(eye, out);
}

// Each requested eye makes its own read of the gaze record, so the two vectors can carry different
// frameIds when the runtime publishes in between. If the right read fails, the left vector has
// already been written.
ErrorCode ClientHeadsetImpl::GetGazeVectors(QuorPublic::GazeVector* left, QuorPublic::GazeVector* right) {
  logGetGazeVectors();
  if (Overlap(left, right, sizeof(QuorPublic::GazeVector))) return ErrorCode::API_OverlappingOutPointers;
  if (!left && !right) return ErrorCode::API_NullOutPointersOnly;
  if (left) {
    logGetGazeVector();
    const ErrorCode result = readGazeVector(1, left);
    if (result != ErrorCode::None) return result;
  }
  if (right) {
    logGetGazeVector();
    const ErrorCode result = readGazeVector(2, right);
    if (result != ErrorCode::None) return result;
  }
  logGetGazeVectors_End();
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::GetGazeConvergence(QuorPublic::GazeConvergence* out) {
  logGetGazeConvergence();
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  GazeRecord gaze;
  const ErrorCode result = readGaze(gaze);
  if (result != ErrorCode::None) return result;
  if (gaze.error != 0) return static_cast<ErrorCode>(gaze.error);
  logGetGazeConvergence_End();
  QuorPublic::GazeConvergence convergence{};
  convergence.frameId = static_cast<uint64_t>(gaze.frameId);
  convergence.timestamp = static_cast<uint64_t>(gaze.timestamp) * 1000;
  std::memcpy(convergence.rayOrigin, gaze.convergenceOrigin, sizeof convergence.rayOrigin);
  std::memcpy(convergence.rayDirection, gaze.convergenceDirection, sizeof convergence.rayDirection);
  convergence.value1 = gaze.convergenceValue1;
  convergence.value2 = gaze.convergenceValue2;
  // Only the lowest bit is passed on; the other bits of convergenceFlags do not reach the caller.
  convergence.flag = gaze.convergenceFlags & 1;
  *out = convergence;
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::GetEyePairs(QuorPublic::EyePair* left, QuorPublic::EyePair* right) {
  if (Overlap(left, right, sizeof(QuorPublic::EyePair))) return ErrorCode::API_OverlappingOutPointers;
  if (!left && !right) return ErrorCode::API_NullOutPointersOnly;
  // One copy of the record serves both eyes, so the two pairs belong to the same frame.
  GazeRecord gaze;
  const ErrorCode result = readGaze(gaze);
  if (result != ErrorCode::None) return result;
  if (gaze.error != 0) return static_cast<ErrorCode>(gaze.error);
  if (left) std::memcpy(left->bytes, gaze.eyes[0].eyePair, sizeof left->bytes);
  if (right) std::memcpy(right->bytes, gaze.eyes[1].eyePair, sizeof right->bytes);
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::CheckEyesClosed(int* out) {
  logCheckEyesClosed();
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  GazeRecord gaze;
  const ErrorCode result = readGaze(gaze);
  if (result != ErrorCode::None) return result;
  if (gaze.error != 0) return static_cast<ErrorCode>(gaze.error);
  // The results form a bit mask: 0 for both open, 1 for left closed, 2 for right closed, 3 for
  // both closed.
  const bool left = gaze.eyes[0].flags & kEyeClosed;
  const bool right = gaze.eyes[1].flags & kEyeClosed;
  *out = (left ? 1 : 0) | (right ? 2 : 0);
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::CheckEyesTracked(int* out) {
  logCheckEyesTracked();
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  if (!initialised()) return ErrorCode::API_InitNotCalled;
  *out = 3;
  return ErrorCode::None;
}

// The return type has no room for an error, so a failed read and an exception (logged first) both
// fall through to the fixed default block below.
QuorPublic::GazeBlock ClientHeadsetImpl::GetGazeBlock() {
  QuorPublic::GazeBlock block{};
  try {
    GazeRecord gaze;
    if (readGaze(gaze) == ErrorCode::None) {
      std::memcpy(block.bytes, gaze.gazeBlock, sizeof block.bytes);
      return block;
    }
  } catch (...) {
    LogStream(LogLevel::Error, "GetGazeBlock: ") << CurrentExceptionText();
  }
  // The block of a default gaze record.
  const float one = 1.0f;
  const int32_t hundredFifty = 150;
  // The block is a plain byte array, so values are placed with memcpy at byte offsets instead of
  // through a cast pointer, which would raise alignment and aliasing problems. The bytes not set
  // here stay zero from the initialiser.
  std::memcpy(block.bytes + 24, &one, sizeof one);
  std::memcpy(block.bytes + 32, &one, sizeof one);
  std::memcpy(block.bytes + 40, &hundredFifty, sizeof hundredFifty);
  return block;
}

ErrorCode ClientHeadsetImpl::GetEyeValues(QuorPublic::EyeValues* out) {
  GazeRecord gaze;
  const ErrorCode result = readGaze(gaze);
  if (result != ErrorCode::None) return result;
  if (gaze.error != 0) return static_cast<ErrorCode>(gaze.error);
  // The null check comes after the read, so a call with null works as a status probe: None means
  // that a usable gaze record is there.
  if (!out) return ErrorCode::None;
  QuorPublic::EyeValues values{};
  values.frameId = static_cast<uint64_t>(gaze.frameId);
  values.timestamp = static_cast<uint64_t>(gaze.timestamp) * 1000;
  // The eye values and the common ones are scaled down by 1000, a record value of 3000 becoming 3,
  // whereas the timestamp above is scaled up by the same factor.
  values.leftB = gaze.eyes[0].valueB / 1000;
  values.leftA = gaze.eyes[0].valueA / 1000;
  values.commonE = gaze.commonE / 1000;
  values.rightB = gaze.eyes[1].valueB / 1000;
  values.rightA = gaze.eyes[1].valueA / 1000;
  values.commonF = gaze.commonF / 1000;
  values.commonC = gaze.commonC / 1000;
  values.commonD = gaze.commonD / 1000;
  *out = values;
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::GetIOD(float* out) {
  try {
    logGetIOD();
    if (!out) return ErrorCode::API_NullOutPointersOnly;
    // The registration stays in place after the call, so later metrics calls skip this step.
    // AddRegistration returns nothing; if no region results from it, readMetrics reports that.
    if (!HasRegistration(DataType::Metrics)) AddRegistration(DataType::Metrics);
    MetricsRecord metrics;
    const ErrorCode result = readMetrics(metrics);
    if (result != ErrorCode::None) return result;
    if (metrics.error != 0) return static_cast<ErrorCode>(metrics.error);
    *out = 2 * metrics.rightEyeToHead[12];
    logGetIOD_End();
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to get IOD: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

ErrorCode ClientHeadsetImpl::GetRawProjectionValues(QuorPublic::RawProjection* left, QuorPublic::RawProjection* right) {
  try {
    logGetRawProjectionValues();
    if (!left && !right) return ErrorCode::API_NullOutPointersOnly;
    if (Overlap(left, right, sizeof(QuorPublic::RawProjection))) return ErrorCode::API_OverlappingOutPointers;
    if (!HasRegistration(DataType::Metrics)) AddRegistration(DataType::Metrics);
    MetricsRecord metrics;
    const ErrorCode result = readMetrics(metrics);
    if (result != ErrorCode::None) return result;
    if (metrics.error != 0) return static_cast<ErrorCode>(metrics.error);
    // A raw byte copy: the order of the values in leftRaw and rightRaw has to match the fields of
    // RawProjection, because projectionMatrices later reads them by name.
    if (left) std::memcpy(left, metrics.leftRaw, sizeof *left);
    if (right) std::memcpy(right, metrics.rightRaw, sizeof *right);
    logGetRawProjectionValues_End();
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "GetRawProjectionValues: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

ErrorCode ClientHeadsetImpl::GetEyeToHeadMatrices(QuorPublic::Matrix4* left, QuorPublic::Matrix4* right) {
  try {
    logGetEyeToHeadMatrices();
    if (!left && !right) return ErrorCode::API_NullOutPointersOnly;
    if (Overlap(left, right, sizeof(QuorPublic::Matrix4))) return ErrorCode::API_OverlappingOutPointers;
    if (!HasRegistration(DataType::Metrics)) AddRegistration(DataType::Metrics);
    MetricsRecord metrics;
    const ErrorCode result = readMetrics(metrics);
    if (result != ErrorCode::None) return result;
    if (metrics.error != 0) return static_cast<ErrorCode>(metrics.error);
    if (left) std::memcpy(left->m, metrics.leftEyeToHead, sizeof left->m);
    if (right) std::memcpy(right->m, metrics.rightEyeToHead, sizeof right->m);
    logGetEyeToHeadMatrices_End();
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "GetEyeToHeadMatrices: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

// The sign s is 1 for left-handed and -1 for right-handed matrices; it is the only difference
// between the two public calls. n must not be zero and must differ from f, as both end up in
// divisors.
ErrorCode ClientHeadsetImpl::projectionMatrices(float s, float n, float f, QuorPublic::Matrix4* left,
                                                QuorPublic::Matrix4* right) {
  if (Overlap(left, right, sizeof(QuorPublic::Matrix4))) return ErrorCode::API_OverlappingOutPointers;
  if (!left && !right) return ErrorCode::API_NullOutPointersOnly;
  QuorPublic::RawProjection rawLeft{}, rawRight{};
  // Only the requested eyes are asked for. The call also brings the Metrics registration and its
  // own catch, so neither is repeated here.
  const ErrorCode result = GetRawProjectionValues(left ? &rawLeft : nullptr, right ? &rawRight : nullptr);
  if (result != ErrorCode::None) return result;
  if (s > 0) {
    logGetProjectionMatricesLH_End();
  } else {
    logGetProjectionMatricesRH_End();
  }
  // The raw values are edge slopes at distance 1, so n cancels out of the first four terms. With
  // left -1 and right 3, m[0] is 0.5 and m[8] is -0.5 for s = 1: x = 3 at z = 1 lands on 1 and x =
  // -1 on -1.
  auto fill = [&](const QuorPublic::RawProjection& raw, QuorPublic::Matrix4& m) {
    const float l = raw.left, r = raw.right, t = raw.top, b = raw.bottom;
    m = {};
    m.m[0] = (n + n) / (n * r - n * l);
    m.m[5] = (n + n) / (n * t - n * b);
    m.m[8] = -((n * r + n * l) * s) / (n * r - n * l);
    m.m[9] = -((n * b + n * t) * s) / (n * t - n * b);
    // Depth runs from -1 at the near plane to 1 at the far plane. For n = 1, f = 3 and s = 1,
    // m[10] is 2 and m[14] is -3: z = 1 gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
    // m[11] = s makes the divisor positive in front of the viewer for either handedness.
    m.m[10] = (n + f) * s / (f - n);
    m.m[11] = s;
    m.m[14] = f * (-2) * n / (f - n);
  };
  if (left) fill(rawLeft, *left);
  if (right) fill(rawRight, *right);
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::GetProjectionMatricesLH(float nearZ, float farZ, QuorPublic::Matrix4* left,
                                                     QuorPublic::Matrix4* right) {
  try {
    logGetProjectionMatricesLH();
    return projectionMatrices(1.0f, nearZ, farZ, left, right);
  } catch (...) {
    LogStream(LogLevel::Error, "GetProjectionMatricesLH: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

ErrorCode ClientHeadsetImpl::GetProjectionMatricesRH(float nearZ, float farZ, QuorPublic::Matrix4* left,
                                                     QuorPublic::Matrix4* right) {
  try {
    logGetProjectionMatricesRH();
    return projectionMatrices(-1.0f, nearZ, farZ, left, right);
  } catch (...) {
    LogStream(LogLevel::Error, "GetProjectionMatricesRH: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

}  // namespace Quor
