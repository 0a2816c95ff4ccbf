// The client of the runtime service, which owns the headset hardware.
//
// Made with ClientHeadset::make and started with Initialise; the operations
// then answer from the shared records the service publishes (pose, gaze,
// metrics, state, images) or send one command each. A heartbeat thread keeps
// the service informed and re-asserts the client's data registrations, which
// is also how the client recovers after the service restarts. Every operation
// may be called from any thread. The command operations without a handler of
// their own (WaitForEyeFrame, IsEyeTrackingCalibrating, the Start/Stop
// calibration family, TickCalibration, SetProfile) let a failure of the
// exchange itself (a reply that does not parse, a socket error) out to the
// caller; the others turn it into their result and a log line.
//
// The order of the virtual functions is a binary interface: keep it.
#pragma once

#include <memory>
#include <string>

#include "common/Pose.h"
#include "common/errors/Enums.h"
#include "common/errors/ErrorCode.h"
#include "common/platform/Optional.h"
#include "headset/HeadsetRecords.h"

namespace Quor {

class ClientHeadset {
 public:
  using ErrorCode = QuorPublic::ErrorCode;

  // Null when the client could not be made (logged "ClientHeadset::make
  // failed: ..."). The requester named "Headset" starts connecting at once.
  static std::unique_ptr<ClientHeadset> make();

  // Ends the data registrations (STOPDATA) and stops the heartbeat.
  virtual ~ClientHeadset() = default;  // slot 0

  // capabilities: QuorPublic::ClientCapabilities bits.
  virtual ErrorCode Initialise(int capabilities, bool isInternal) = 0;
  virtual ErrorCode Initialise(int capabilities) = 0;
  virtual ErrorCode IsHardwareConnected(bool* out) = 0;
  virtual ErrorCode IsHardwareReady(bool* out) = 0;
  virtual ErrorCode IsMotionReady(bool* out) = 0;
  virtual ErrorCode GetHardwareInfo(QuorPublic::HardwareInfo* out) = 0;
  virtual ErrorCode CheckSoftwareVersions() = 0;
  virtual ErrorCode GetSoftwareVersions(QuorPublic::SoftwareVersions* out) = 0;
  virtual ErrorCode GetSystemHealth(QuorPublic::SystemHealth* out, bool registerTemporarily) = 0;
  virtual ErrorCode WaitForEyeFrame() = 0;
  // eye: 1 left, 2 right (0 and 3 are refused).
  virtual ErrorCode GetGazeVector(int eye, QuorPublic::GazeVector* out) = 0;
  virtual ErrorCode GetGazeVectors(QuorPublic::GazeVector* left, QuorPublic::GazeVector* right) = 0;
  virtual ErrorCode GetGazeConvergence(QuorPublic::GazeConvergence* out) = 0;
  virtual ErrorCode GetEyePairs(QuorPublic::EyePair* left, QuorPublic::EyePair* right) = 0;
  // out eye: 0 neither, 1 left, 2 right, 3 both.
  virtual ErrorCode CheckEyesClosed(int* out) = 0;
  virtual ErrorCode CheckEyesTracked(int* out) = 0;
  virtual ErrorCode IsEyeTrackingEnabled(bool* out) = 0;
  virtual ErrorCode IsEyeTrackingCalibrated(bool* out) = 0;
  virtual ErrorCode IsEyeTrackingCalibrating(bool* out) = 0;
  virtual ErrorCode IsEyeTrackingReady(bool* out) = 0;
  virtual ErrorCode turnOnEyeLEDs() = 0;
  virtual ErrorCode turnOffEyeLEDs() = 0;
  virtual ErrorCode getEyeLEDBrightnessInfo(QuorPublic::LedBrightness* out) = 0;
  virtual ErrorCode setEyeLEDBrightness(float left, float right) = 0;
  virtual ErrorCode TareOrientationSensor() = 0;
  virtual ErrorCode IsPositionReady(bool* out) = 0;
  virtual ErrorCode TarePositionSensors() = 0;
  virtual ErrorCode TurnOnPositionTrackingLEDs() = 0;
  virtual ErrorCode TurnOffPositionTrackingLEDs() = 0;
  // The render pose: the headset entry of the pose record. One record copy,
  // no message.
  virtual ErrorCode GetHmdPose(Pose* out) = 0;
  virtual ErrorCode GetPoseByIndex(int index, Pose* out) = 0;
  virtual ErrorCode GetIOD(float* out) = 0;
  virtual ErrorCode GetProjectionMatricesLH(float nearZ, float farZ, QuorPublic::Matrix4* left,
                                            QuorPublic::Matrix4* right) = 0;
  virtual ErrorCode GetProjectionMatricesRH(float nearZ, float farZ, QuorPublic::Matrix4* left,
                                            QuorPublic::Matrix4* right) = 0;
  virtual ErrorCode GetRawProjectionValues(QuorPublic::RawProjection* left, QuorPublic::RawProjection* right) = 0;
  virtual ErrorCode GetEyeToHeadMatrices(QuorPublic::Matrix4* left, QuorPublic::Matrix4* right) = 0;
  // Blocks until a calibration runs (at most 60 s).
  virtual ErrorCode EnsureEyeTrackingCalibration() = 0;
  virtual ErrorCode StartFullCalibrationDefault() = 0;
  virtual ErrorCode StartFullCalibrationRaw(bool flag) = 0;
  virtual ErrorCode StopFullCalibrationRaw() = 0;
  virtual void AddRegistration(DataType type) = 0;
  virtual void RemoveRegistration(DataType type) = 0;
  virtual bool HasRegistration(DataType type) = 0;
  virtual int GetRequestedCapabilities(bool isInternal) = 0;
  virtual ErrorCode StartFullCalibration(bool flag) = 0;
  virtual void StopFullCalibration() = 0;
  virtual ErrorCode StartCalibration() = 0;
  virtual void StopCalibration() = 0;
  virtual bool GetHeadsetStateFlag() = 0;
  virtual QuorPublic::CalibrationTick TickCalibration(float tickTime) = 0;
  virtual QuorPublic::GazeBlock GetGazeBlock() = 0;
  virtual bool IsEyeTrackingActive() = 0;
  virtual void SetNeedsDirectScreenAccess(bool value) = 0;
  virtual ErrorCode GetHeadsetStateValue(int* out) = 0;
  virtual ErrorCode SetProfile(int profile) = 0;
  virtual void StartRecording(VideoType type, RecordingOptions options) = 0;
  virtual void stopRecording(VideoType type) = 0;
  virtual Optional<RecordingState> getRecordingState(VideoType type) = 0;
  virtual void startPlaying(VideoType type, const std::string& path, bool flag) = 0;
  virtual void pausePlaying(VideoType type) = 0;
  virtual void stopPlaying(VideoType type) = 0;
  virtual Optional<PlayingState> getPlayingState(VideoType type) = 0;
  // bits: QuorPublic::ResearchCapabilities.
  virtual ErrorCode RegisterResearchCapabilities(int bits) = 0;
  virtual ErrorCode UnregisterResearchCapabilities(int bits) = 0;
  virtual ErrorCode GetEyeImageData(QuorPublic::ImageData* out) = 0;
  virtual ErrorCode GetPositionImageData(QuorPublic::ImageData* out) = 0;
  virtual ErrorCode GetEyeValues(QuorPublic::EyeValues* out) = 0;

 protected:
  ClientHeadset() = default;
  ClientHeadset(const ClientHeadset&) = delete;
  ClientHeadset& operator=(const ClientHeadset&) = delete;
};

}  // namespace Quor
