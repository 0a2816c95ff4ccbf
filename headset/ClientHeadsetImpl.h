// The one implementation of ClientHeadset.
//
// Locks, outermost first: the heartbeat mutex, the registration-pass mutex,
// the wanted-set lock, the shared-data map's lock. A thread holding the wanted-set lock sends only
// REQUESTDATA and STOPDATA, which do not take it again. The eye sync signal
// has locks of its own (see WaitForEyeFrame).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/platform/Exclusive.h"
#include "headset/ClientHeadset.h"
#include "ipc/contracts/RuntimeRecords.h"
#include "headset/SharedDataMap.h"
#include "headset/WantedTypes.h"
#include "ipc/RemoteRequester.h"
#include "ipc/SyncSignal.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"

namespace Quor {

struct HeartbeatSharedData;

class ClientHeadsetImpl final : public ClientHeadset {
 public:
  using WantedSet = Exclusive<WantedTypes>;

  ClientHeadsetImpl();
  ~ClientHeadsetImpl() override;

  ErrorCode Initialise(int capabilities, bool isInternal) override;
  ErrorCode Initialise(int capabilities) override { return Initialise(capabilities, false); }
  ErrorCode IsHardwareConnected(bool* out) override;
  ErrorCode IsHardwareReady(bool* out) override;
  ErrorCode IsMotionReady(bool* out) override;
  ErrorCode GetHardwareInfo(QuorPublic::HardwareInfo* out) override;
  ErrorCode CheckSoftwareVersions() override;
  ErrorCode GetSoftwareVersions(QuorPublic::SoftwareVersions* out) override;
  ErrorCode GetSystemHealth(QuorPublic::SystemHealth* out, bool registerTemporarily) override;
  ErrorCode WaitForEyeFrame() override;
  ErrorCode GetGazeVector(int eye, QuorPublic::GazeVector* out) override;
  ErrorCode GetGazeVectors(QuorPublic::GazeVector* left, QuorPublic::GazeVector* right) override;
  ErrorCode GetGazeConvergence(QuorPublic::GazeConvergence* out) override;
  ErrorCode GetEyePairs(QuorPublic::EyePair* left, QuorPublic::EyePair* right) override;
  ErrorCode CheckEyesClosed(int* out) override;
  ErrorCode CheckEyesTracked(int* out) override;
  ErrorCode IsEyeTrackingEnabled(bool* out) override;
  ErrorCode IsEyeTrackingCalibrated(bool* out) override;
  ErrorCode IsEyeTrackingCalibrating(bool* out) override;
  ErrorCode IsEyeTrackingReady(bool* out) override;
  ErrorCode turnOnEyeLEDs() override;
  ErrorCode turnOffEyeLEDs() override;
  ErrorCode getEyeLEDBrightnessInfo(QuorPublic::LedBrightness* out) override;
  ErrorCode setEyeLEDBrightness(float left, float right) override;
  ErrorCode TareOrientationSensor() override;
  ErrorCode IsPositionReady(bool* out) override;
  ErrorCode TarePositionSensors() override;
  ErrorCode TurnOnPositionTrackingLEDs() override;
  ErrorCode TurnOffPositionTrackingLEDs() override;
  ErrorCode GetHmdPose(Pose* out) override;
  ErrorCode GetPoseByIndex(int index, Pose* out) override;
  ErrorCode GetIOD(float* out) override;
  ErrorCode GetProjectionMatricesLH(float nearZ, float farZ, QuorPublic::Matrix4* left,
                                    QuorPublic::Matrix4* right) override;
  ErrorCode GetProjectionMatricesRH(float nearZ, float farZ, QuorPublic::Matrix4* left,
                                    QuorPublic::Matrix4* right) override;
  ErrorCode GetRawProjectionValues(QuorPublic::RawProjection* left, QuorPublic::RawProjection* right) override;
  ErrorCode GetEyeToHeadMatrices(QuorPublic::Matrix4* left, QuorPublic::Matrix4* right) override;
  ErrorCode EnsureEyeTrackingCalibration() override;
  ErrorCode StartFullCalibrationDefault() override;
  ErrorCode StartFullCalibrationRaw(bool flag) override;
  ErrorCode StopFullCalibrationRaw() override;
  void AddRegistration(DataType type) override;
  void RemoveRegistration(DataType type) override;
  bool HasRegistration(DataType type) override;
  int GetRequestedCapabilities(bool isInternal) override;
  ErrorCode StartFullCalibration(bool flag) override;
  void StopFullCalibration() override;
  ErrorCode StartCalibration() override;
  void StopCalibration() override;
  bool GetHeadsetStateFlag() override;
  QuorPublic::CalibrationTick TickCalibration(float tickTime) override;
  QuorPublic::GazeBlock GetGazeBlock() override;
  bool IsEyeTrackingActive() override;
  void SetNeedsDirectScreenAccess(bool value) override;
  ErrorCode GetHeadsetStateValue(int* out) override;
  ErrorCode SetProfile(int profile) override;
  void StartRecording(VideoType type, RecordingOptions options) override;
  void stopRecording(VideoType type) override;
  Optional<RecordingState> getRecordingState(VideoType type) override;
  void startPlaying(VideoType type, const std::string& path, bool flag) override;
  void pausePlaying(VideoType type) override;
  void stopPlaying(VideoType type) override;
  Optional<PlayingState> getPlayingState(VideoType type) override;
  ErrorCode RegisterResearchCapabilities(int bits) override;
  ErrorCode UnregisterResearchCapabilities(int bits) override;
  ErrorCode GetEyeImageData(QuorPublic::ImageData* out) override;
  ErrorCode GetPositionImageData(QuorPublic::ImageData* out) override;
  ErrorCode GetEyeValues(QuorPublic::EyeValues* out) override;

  // The one command path: fills op, processId and protocolVersion, sends with
  // a 100 ms time-out and maps the reply (errorCode when present, else
  // Server_General when Error is set); no reply closes every region and
  // yields Connect_NotConnected.
  ErrorCode SendCommand(ServiceCommand::Operation op, ServerResponse* reply = nullptr,
                        ServiceCommand* command = nullptr);

  // Brings the open regions in line with the wanted set (every type gets a
  // command when forced). Passes run one at a time under passMutex_; the
  // wanted-set lock is taken only to see what to do and to apply each reply,
  // never across an exchange, so reads never wait for the runtime. The caller
  // holds no wanted-set lock.
  void UpdateRegistrations(bool force);

  // The body of the heartbeat thread.
  static void HeartbeatLoop(std::shared_ptr<HeartbeatSharedData> heartbeat) noexcept;

 private:
  struct RuntimeVersion {
    int32_t major = 0, minor = 0, build = 0;
  };

  struct PendingChange {
    DataType type;
    bool want;
  };

  bool initialised() const noexcept { return initialised_.load(std::memory_order_acquire); }
  // Starts the runtime service when AUTOSTART_SERVICE is set; logs, never throws.
  static void AutostartService() noexcept;
  // A registration made for one call only (GetSystemHealth): added when not
  // wanted yet (true then), and removed afterwards unless the application
  // added the type itself in between.
  bool addTemporaryRegistration(DataType type);
  void removeTemporaryRegistration(DataType type);
  static uint32_t Bit(DataType type) noexcept { return 1u << static_cast<unsigned>(type); }
  // The types a pass has to send a command for, with their wanted state.
  std::vector<PendingChange> registrationChanges(bool force);
  // The heartbeat's result: None, Connect_NotConnected or
  // Server_HeartbeatNotRegistered; any other throws.
  ErrorCode sendHeartbeat();
  ErrorCode askRuntimeVersion(RuntimeVersion& out);
  ErrorCode runHeadsetStateQuery(bool* out, bool (*answer)(ClientHeadsetImpl&, const HeadsetStateRecord&));

  // Typed reads: the status (not initialised, not registered, not connected)
  // or None with the record copied; the record's own error is the caller's.
  ErrorCode readHeadsetState(HeadsetStateRecord& out, bool checkRegistration = true);
  ErrorCode readPose(PoseRecord& out, bool checkRegistration = true);
  ErrorCode readGaze(GazeRecord& out, bool checkRegistration = true);
  ErrorCode readMetrics(MetricsRecord& out);
  ErrorCode readImage(DataType type, std::unique_ptr<uint8_t[]>& buffer, size_t size);
  ErrorCode registrationStatus(DataType type, bool checkRegistration);
  ErrorCode readGazeVector(int eye, QuorPublic::GazeVector* out);
  ErrorCode fillImage(DataType type, int kind, QuorPublic::ImageData* out);
  ErrorCode projectionMatrices(float sign, float nearZ, float farZ, QuorPublic::Matrix4* left,
                               QuorPublic::Matrix4* right);
  ErrorCode sendSimple(ServiceCommand::Operation op);
  void resetEyeSync();

  RemoteRequester requester_;
  SharedDataMap sharedData_;
  // The eye sync signal: a replacement (on a lost connection) swaps the
  // pointer under eyeSyncMutex_ while a wait in progress keeps its own
  // reference; eyeWaitMutex_ keeps two WaitForEyeFrame calls from sharing it.
  std::mutex eyeSyncMutex_;
  std::shared_ptr<SyncSignal> eyeSync_;
  std::mutex eyeWaitMutex_;
  std::mutex initialiseMutex_;
  std::shared_ptr<HeartbeatSharedData> heartbeat_;
  std::atomic<bool> initialised_{false};
  std::atomic<bool> isInternal_{false};
  std::atomic<bool> needsDirectScreenAccess_{false};
  // Serialises registration passes: between the heartbeat mutex and the
  // wanted-set lock in the lock order, and never taken by a read.
  std::mutex passMutex_;
  // The wanted set as bits (WantedTypes::Bit), renewed under the
  // wanted-set lock; read without it by the pose read.
  std::atomic<uint32_t> wantedBits_{0};
  WantedSet wanted_{wantedBits_};
  // Bits of the wanted types that only a temporary registration holds;
  // changed only under the wanted-set lock.
  std::atomic<uint32_t> temporary_{0};
  std::mutex imageBufferMutex_;
  std::unique_ptr<uint8_t[]> eyeImageBuffer_;
  std::unique_ptr<uint8_t[]> positionImageBuffer_;
};

}  // namespace Quor
