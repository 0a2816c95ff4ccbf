// A headset client for the compositor client's tests: the render pose comes
// from the test, and every other operation reports that this double does not
// provide it. The compositor client asks its headset only for Initialise and
// the head pose.
#pragma once

#include <atomic>
#include <mutex>

#include "headset/ClientHeadset.h"

namespace QuorTest {

using Quor::DataType;
using Quor::Optional;
using Quor::PlayingState;
using Quor::RecordingOptions;
using Quor::RecordingState;
using Quor::VideoType;

// Keeps two separate pieces of state: the pose and code that setPose installs and GetHmdPose hands
// out, and the capabilities that Initialise records for initialisedWith to report. The other
// overrides hold no state and give fixed answers: an error code, false, 0, a value from empty
// braces or nothing. As each is marked override, a changed signature in ClientHeadset stops the
// build here instead of leaving a function that is no longer called.
class TestHeadset final : public Quor::ClientHeadset {
 public:
  using ErrorCode = QuorPublic::ErrorCode;

  // Sets what later GetHmdPose calls see, until the next setPose. Leaving out `code` makes those
  // calls succeed, so setPose(p) after a setPose with an error also clears the error. A pose given
  // together with an error is stored but not handed out, since the next setPose replaces both.
  void setPose(const Pose& pose, ErrorCode code = ErrorCode::None) {
    // Pose and code change under one lock, so a reader on another thread can't pair a new pose
    // with an old code or copy a half-written pose.
    std::lock_guard lock(mutex_);
    pose_ = pose;
    code_ = code;
  }
  // Returns -1 until Initialise is called, then the argument of the latest call: after
  // Initialise(3) and Initialise(5) it is 5.
  int initialisedWith() const { return capabilities_.load(); }

  // Drops the flag and forwards, so both overloads leave the same trace in capabilities_ and a
  // test can't tell which one was called.
  ErrorCode Initialise(int capabilities, bool) override { return Initialise(capabilities); }
  ErrorCode Initialise(int capabilities) override {
    // Recorded as given, with no check. The code given to setPose has no effect here: initialising
    // succeeds even while GetHmdPose is set to fail.
    capabilities_.store(capabilities);
    return ErrorCode::None;
  }
  // Copies the pose out under the lock that setPose takes. `out` must point to a Pose whenever the
  // code is None, as it is not checked.
  ErrorCode GetHmdPose(Pose* out) override {
    std::lock_guard lock(mutex_);
    // On an error `*out` keeps what the caller had in it, so the caller must look at the code
    // before it uses the pose.
    if (code_ == ErrorCode::None) *out = pose_;
    return code_;
  }

  // From here on the pointer parameters are unnamed and not written: a caller that ignores the
  // returned code reads its own old value.
  ErrorCode IsHardwareConnected(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode IsHardwareReady(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode IsMotionReady(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetHardwareInfo(QuorPublic::HardwareInfo*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode CheckSoftwareVersions() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetSoftwareVersions(QuorPublic::SoftwareVersions*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetSystemHealth(QuorPublic::SystemHealth*, bool) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode WaitForEyeFrame() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetGazeVector(int, QuorPublic::GazeVector*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetGazeVectors(QuorPublic::GazeVector*, QuorPublic::GazeVector*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetGazeConvergence(QuorPublic::GazeConvergence*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetEyePairs(QuorPublic::EyePair*, QuorPublic::EyePair*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode CheckEyesClosed(int*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode CheckEyesTracked(int*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode IsEyeTrackingEnabled(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode IsEyeTrackingCalibrated(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode IsEyeTrackingCalibrating(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode IsEyeTrackingReady(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode turnOnEyeLEDs() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode turnOffEyeLEDs() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode getEyeLEDBrightnessInfo(QuorPublic::LedBrightness*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode setEyeLEDBrightness(float, float) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode TareOrientationSensor() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode IsPositionReady(bool*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode TarePositionSensors() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode TurnOnPositionTrackingLEDs() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode TurnOffPositionTrackingLEDs() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetPoseByIndex(int, Pose*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetIOD(float*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetProjectionMatricesLH(float, float, QuorPublic::Matrix4*, QuorPublic::Matrix4*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetProjectionMatricesRH(float, float, QuorPublic::Matrix4*, QuorPublic::Matrix4*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetRawProjectionValues(QuorPublic::RawProjection*, QuorPublic::RawProjection*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetEyeToHeadMatrices(QuorPublic::Matrix4*, QuorPublic::Matrix4*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode EnsureEyeTrackingCalibration() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode StartFullCalibrationDefault() override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode StartFullCalibrationRaw(bool) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode StopFullCalibrationRaw() override { return ErrorCode::Code_NotImplementedYet; }
  // Registrations are dropped, so HasRegistration stays false even right after AddRegistration
  // with the same type.
  void AddRegistration(DataType) override {}
  void RemoveRegistration(DataType) override {}
  bool HasRegistration(DataType) override { return false; }
  // A fixed 0, not the capabilities that Initialise stored; initialisedWith gives those.
  int GetRequestedCapabilities(bool) override { return 0; }
  ErrorCode StartFullCalibration(bool) override { return ErrorCode::Code_NotImplementedYet; }
  void StopFullCalibration() override {}
  ErrorCode StartCalibration() override { return ErrorCode::Code_NotImplementedYet; }
  void StopCalibration() override {}
  bool GetHeadsetStateFlag() override { return false; }
  // With no code to return, the tick and the gaze block come back built from empty braces,
  // whatever the argument.
  QuorPublic::CalibrationTick TickCalibration(float) override { return {}; }
  QuorPublic::GazeBlock GetGazeBlock() override { return {}; }
  bool IsEyeTrackingActive() override { return false; }
  void SetNeedsDirectScreenAccess(bool) override {}
  ErrorCode GetHeadsetStateValue(int*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode SetProfile(int) override { return ErrorCode::Code_NotImplementedYet; }
  // Starting, pausing and stopping change nothing, so the recording and playing states read the
  // same before and after.
  void StartRecording(VideoType, RecordingOptions) override {}
  void stopRecording(VideoType) override {}
  Optional<RecordingState> getRecordingState(VideoType) override { return {}; }
  void startPlaying(VideoType, const std::string&, bool) override {}
  void pausePlaying(VideoType) override {}
  void stopPlaying(VideoType) override {}
  Optional<PlayingState> getPlayingState(VideoType) override { return {}; }
  ErrorCode RegisterResearchCapabilities(int) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode UnregisterResearchCapabilities(int) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetEyeImageData(QuorPublic::ImageData*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetPositionImageData(QuorPublic::ImageData*) override { return ErrorCode::Code_NotImplementedYet; }
  ErrorCode GetEyeValues(QuorPublic::EyeValues*) override { return ErrorCode::Code_NotImplementedYet; }

 private:
  // Guards pose_ and code_, which must be read and written as a pair.
  std::mutex mutex_;
  // Until the first setPose, GetHmdPose succeeds with this value-initialised pose.
  Pose pose_{};
  ErrorCode code_ = ErrorCode::None;
  // Atomic instead of under mutex_, since no other field has to match it. Starting at -1 tells
  // "not initialised yet" from Initialise(0).
  std::atomic<int> capabilities_{-1};
};

}  // namespace QuorTest
