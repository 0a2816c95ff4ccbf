// The operations that act through one command each: calibration, the eye
// frame wait, tare and LEDs, recording and playback, the user profile.
#include <chrono>
#include <thread>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ErrorChecks.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/trace/TraceHooks.h"
#include "headset/ClientHeadsetImpl.h"

#include <windows.h>

namespace Quor {

using QuorPublic::ErrorCode;

namespace {

// How long EnsureEyeTrackingCalibration waits for a calibration to start, in
// 100 ns ticks: 60 s. The test build shortens it.
#ifndef QUOR_CALIBRATION_START_LIMIT_TICKS
#define QUOR_CALIBRATION_START_LIMIT_TICKS 600000000
#endif
constexpr int64_t kCalibrationStartLimit = QUOR_CALIBRATION_START_LIMIT_TICKS;

// The system time in 100-nanosecond ticks.
int64_t SystemTicks() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

}  // namespace

ErrorCode ClientHeadsetImpl::sendSimple(ServiceCommand::Operation op) { return SendCommand(op); }

ErrorCode ClientHeadsetImpl::WaitForEyeFrame() {
  if (!HasRegistration(DataType::Gaze)) return ErrorCode::API_NotRegistered;
  std::lock_guard<std::mutex> waiting(eyeWaitMutex_);
  std::shared_ptr<SyncSignal> signal;
  {
    std::lock_guard<std::mutex> lock(eyeSyncMutex_);
    signal = eyeSync_;
  }
  if (!signal || !signal->isValid()) {
    ServerResponse reply;
    const ErrorCode result = SendCommand(ServiceCommand::GETEYEFRAMESYNCLOCATION, &reply);
    if (result != ErrorCode::None) return result;
    if (!reply.has_stringdata()) ThrowStream("getframesynclocation missing string data").raise();
    if (reply.stringdata().empty()) ThrowStream("invalid location").raise();
    signal = std::make_shared<SyncSignal>(OpenSyncSignal(reply.stringdata()));
    if (!signal->isValid()) (ThrowStream("Unable to create eye sync at: ") << reply.stringdata()).raise();
    std::lock_guard<std::mutex> lock(eyeSyncMutex_);
    eyeSync_ = signal;
  }
  switch (signal->wait(200)) {
    case SyncWaitResult::Signaled:
      return ErrorCode::None;
    case SyncWaitResult::TimedOut:
      return ErrorCode::API_Timeout;
  }
  return ErrorCode::UnknownError;
}

ErrorCode ClientHeadsetImpl::IsEyeTrackingCalibrating(bool* out) {
  logIsEyeTrackingCalibrating();
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  ServerResponse reply;
  const ErrorCode result = SendCommand(ServiceCommand::QUERYFULLCALIBRATION, &reply);
  if (result != ErrorCode::None) return result;
  if (!reply.has_booldata()) return ErrorCode::Data_MissingIPCData;
  *out = reply.booldata();
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::EnsureEyeTrackingCalibration() {
  try {
    logEnsureEyeTrackingCalibration();
    bool calibrating = false;
    ErrorCode result = IsEyeTrackingCalibrating(&calibrating);
    if (result != ErrorCode::None) return result;
    if (calibrating) {
      LogStream(LogLevel::Debug, "EnsureEyeTrackingCalibration called during calibration");
      return ErrorCode::None;
    }
    LogStream(LogLevel::Debug, "EnsureEyeTrackingCalibration will start calibration");
    result = StartFullCalibration(false);
    if (result != ErrorCode::None) return result;
    const int64_t start = SystemTicks();
    for (;;) {
      result = IsEyeTrackingCalibrating(&calibrating);
      if (result != ErrorCode::None) return result;
      if (calibrating) break;
      if (SystemTicks() - start > kCalibrationStartLimit) ThrowStream("IsCalibrating() never became true").raise();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LogStream(LogLevel::Debug, "EnsureEyeTrackingCalibration has started calibration");
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "EnsureEyeTrackingCalibration: ") << CurrentExceptionText();
    return ErrorCode::Server_General;
  }
}

ErrorCode ClientHeadsetImpl::StartFullCalibrationDefault() {
  ServiceCommand command;
  command.set_booldata(false);
  command.set_intdata(1);
  return SendCommand(ServiceCommand::STARTFULLCALIBRATION, nullptr, &command);
}

ErrorCode ClientHeadsetImpl::StartFullCalibrationRaw(bool flag) {
  ServiceCommand command;
  command.set_booldata(flag);
  return SendCommand(ServiceCommand::STARTFULLCALIBRATION, nullptr, &command);
}

ErrorCode ClientHeadsetImpl::StopFullCalibrationRaw() { return sendSimple(ServiceCommand::STOPFULLCALIBRATION); }

ErrorCode ClientHeadsetImpl::StartFullCalibration(bool flag) {
  LogStream(LogLevel::Debug, "Sending start calibration single");
  ServiceCommand command;
  command.set_booldata(flag);
  ServerResponse reply;
  const ErrorCode result = SendCommand(ServiceCommand::STARTFULLCALIBRATION, &reply, &command);
  if (result == ErrorCode::None && reply.error()) {
    LogStream(LogLevel::Error, "StartFullCalibration: ") << "true";
    return ErrorCode::UnknownError;
  }
  return result;
}

void ClientHeadsetImpl::StopFullCalibration() {
  LogStream(LogLevel::Debug, "Sending stop calibration single");
  const ErrorCode result = sendSimple(ServiceCommand::STOPFULLCALIBRATION);
  if (result != ErrorCode::None) LogStream(LogLevel::Error, "Unable to send StopFullCalibration signal: ") << result;
}

ErrorCode ClientHeadsetImpl::StartCalibration() {
  LogStream(LogLevel::Debug, "Starting Calibration");
  const ErrorCode result = sendSimple(ServiceCommand::STARTCALIBRATION);
  if (result != ErrorCode::None) LogStream(LogLevel::Error, "Unable to send StartCalibration signal: ") << result;
  return result;
}

void ClientHeadsetImpl::StopCalibration() {
  LogStream(LogLevel::Debug, "Stopping Calibration");
  const ErrorCode result = sendSimple(ServiceCommand::STOPCALIBRATION);
  if (result != ErrorCode::None) LogStream(LogLevel::Error, "Unable to send StopCalibration signal: ") << result;
}

QuorPublic::CalibrationTick ClientHeadsetImpl::TickCalibration(float tickTime) {
  QuorPublic::CalibrationTick tick{};
  ServiceCommand command;
  command.set_ticktime(tickTime);
  ServerResponse reply;
  const ErrorCode result = SendCommand(ServiceCommand::TICKCALIBRATOR, &reply, &command);
  if (result != ErrorCode::None) {
    LogStream(LogLevel::Error, "Could not send calibration tick data: ") << result;
    tick.stop = true;
    return tick;
  }
  if (reply.error()) {
    LogStream(LogLevel::Error, "Server responded to signal with an error: ") << ErrorCode::None;
    tick.stop = true;
    return tick;
  }
  const auto& data = reply.calibrationdata();
  tick.x = static_cast<float>(data.calibrationpoint().x());
  tick.y = static_cast<float>(data.calibrationpoint().y());
  tick.z = static_cast<float>(data.calibrationpoint().z());
  tick.scale = data.calibrationscale();
  tick.stop = data.shouldstopcalibration();
  return tick;
}

ErrorCode ClientHeadsetImpl::SetProfile(int profile) {
  ServiceCommand command;
  command.set_profileid(profile);
  const ErrorCode result = SendCommand(ServiceCommand::SETPROFILE, nullptr, &command);
  if (result != ErrorCode::None) LogStream(LogLevel::Warning, "Error setting profile: ") << result;
  return result;
}

#define QUOR_SIMPLE_COMMAND(name, op, prefix)            \
  ErrorCode ClientHeadsetImpl::name() {                  \
    try {                                                \
      return sendSimple(ServiceCommand::op);             \
    } catch (...) {                                      \
      LogStream(LogLevel::Error, prefix) << CurrentExceptionText(); \
      return ErrorCode::UnknownError;                    \
    }                                                    \
  }
QUOR_SIMPLE_COMMAND(turnOnEyeLEDs, TURNONEYELEDS, "turnOnEyeLEDs: ")
QUOR_SIMPLE_COMMAND(turnOffEyeLEDs, TURNOFFEYELEDS, "turnOffEyeLEDs: ")
#undef QUOR_SIMPLE_COMMAND

#define QUOR_TRACED_COMMAND(name, op, hook, prefix)      \
  ErrorCode ClientHeadsetImpl::name() {                  \
    try {                                                \
      hook();                                            \
      return sendSimple(ServiceCommand::op);             \
    } catch (...) {                                      \
      LogStream(LogLevel::Error, prefix) << CurrentExceptionText(); \
      return ErrorCode::UnknownError;                    \
    }                                                    \
  }
QUOR_TRACED_COMMAND(TareOrientationSensor, TAREORIENTATION, logTareOrientationSensor, "TareOrientationSensor: ")
QUOR_TRACED_COMMAND(TarePositionSensors, TAREPOSITION, logTarePositionSensors, "TarePositionSensors: ")
QUOR_TRACED_COMMAND(TurnOnPositionTrackingLEDs, TURNONPOSITIONTRACKINGLEDS, logTurnOnPositionTrackingLEDs,
                    "turnOnPositionTrackingLEDs: ")
QUOR_TRACED_COMMAND(TurnOffPositionTrackingLEDs, TURNOFFPOSITIONTRACKINGLEDS, logTurnOffPositionTrackingLEDs,
                    "turnOffPositionTrackingLEDs: ")
#undef QUOR_TRACED_COMMAND

ErrorCode ClientHeadsetImpl::getEyeLEDBrightnessInfo(QuorPublic::LedBrightness* out) {
  try {
    if (!out) return ErrorCode::API_NullOutPointersOnly;
    ServerResponse reply;
    const ErrorCode result = SendCommand(ServiceCommand::GETEYELEDINFO, &reply);
    if (result != ErrorCode::None) return result;
    const auto& info = reply.eyeledinfo();
    *out = {info.defaultbrightnessleft(), info.defaultbrightnessright(), info.currentbrightnessleft(),
            info.currentbrightnessright()};
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "getEyeLEDBrightnessInfo: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

ErrorCode ClientHeadsetImpl::setEyeLEDBrightness(float left, float right) {
  try {
    ServiceCommand command;
    command.mutable_eyeledbrightness()->set_left(left);
    command.mutable_eyeledbrightness()->set_right(right);
    return SendCommand(ServiceCommand::SETEYELEDBRIGHTNESS, nullptr, &command);
  } catch (...) {
    LogStream(LogLevel::Error, "etEyeLEDBrightness: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

namespace {
ServiceCommand VideoCommand(VideoType type) {
  ServiceCommand command;
  command.set_intdata(static_cast<int64_t>(type));
  return command;
}
}  // namespace

void ClientHeadsetImpl::StartRecording(VideoType type, RecordingOptions options) {
  try {
    ServiceCommand command = VideoCommand(type);
    command.set_intdata2(static_cast<int64_t>(options));
    CheckError(SendCommand(ServiceCommand::STARTRECORDING, nullptr, &command));
  } catch (...) {
    LogStream(LogLevel::Error) << "StartRecording(" << type << ", " << options << "): " << CurrentExceptionText();
  }
}

void ClientHeadsetImpl::stopRecording(VideoType type) {
  try {
    ServiceCommand command = VideoCommand(type);
    CheckError(SendCommand(ServiceCommand::STOPRECORDING, nullptr, &command));
  } catch (...) {
    LogStream(LogLevel::Error) << "stopRecording(" << type << "): " << CurrentExceptionText();
  }
}

void ClientHeadsetImpl::startPlaying(VideoType type, const std::string& path, bool flag) {
  try {
    ServiceCommand command = VideoCommand(type);
    command.set_stringplayfilepath(path);
    command.set_booldata(flag);
    CheckError(SendCommand(ServiceCommand::STARTPLAYBACK, nullptr, &command));
  } catch (...) {
    LogStream(LogLevel::Error, "startPlaying: ") << CurrentExceptionText();
  }
}

void ClientHeadsetImpl::pausePlaying(VideoType type) {
  try {
    ServiceCommand command = VideoCommand(type);
    CheckError(SendCommand(ServiceCommand::PAUSEPLAYBACK, nullptr, &command));
  } catch (...) {
    LogStream(LogLevel::Error, "pausePlaying: ") << CurrentExceptionText();
  }
}

void ClientHeadsetImpl::stopPlaying(VideoType type) {
  try {
    ServiceCommand command = VideoCommand(type);
    CheckError(SendCommand(ServiceCommand::OFFPLAYBACK, nullptr, &command));
  } catch (...) {
    LogStream(LogLevel::Error, "stopPlaying: ") << CurrentExceptionText();
  }
}

namespace {
// The state value of an ISRECORDING or ISPLAYING reply; empty when the
// service could not be reached.
Optional<int64_t> QueryState(ClientHeadsetImpl& client, ServiceCommand::Operation op, VideoType type) {
  ServiceCommand command = VideoCommand(type);
  ServerResponse reply;
  const ErrorCode result = client.SendCommand(op, &reply, &command);
  if (result == ErrorCode::Connect_NotConnected) return {};
  CheckError(result);
  if (!reply.has_intdata()) ThrowStream("Missing int data").raise();
  return reply.intdata();
}
}  // namespace

Optional<RecordingState> ClientHeadsetImpl::getRecordingState(VideoType type) {
  try {
    const Optional<int64_t> value = QueryState(*this, ServiceCommand::ISRECORDING, type);
    if (!value) return {};
    const auto state = static_cast<RecordingState>(*value);
    if (*value < 0 || *value > 1) (ThrowStream("Invalid recording state: ") << state).raise();
    return state;
  } catch (...) {
    LogStream(LogLevel::Error, "getRecordingState: ") << CurrentExceptionText();
    return {};
  }
}

Optional<PlayingState> ClientHeadsetImpl::getPlayingState(VideoType type) {
  try {
    const Optional<int64_t> value = QueryState(*this, ServiceCommand::ISPLAYING, type);
    if (!value) return {};
    const auto state = static_cast<PlayingState>(*value);
    if (*value < 0 || *value > 2) (ThrowStream("Invalid playing state: ") << state).raise();
    return state;
  } catch (...) {
    LogStream(LogLevel::Error, "getPlayingState: ") << CurrentExceptionText();
    return {};
  }
}

}  // namespace Quor
