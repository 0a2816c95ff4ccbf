// The system health summary.
#include <chrono>
#include <thread>
#include <vector>

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "headset/ClientHeadsetImpl.h"

namespace Quor {

using QuorPublic::ErrorCode;

ErrorCode ClientHeadsetImpl::GetSystemHealth(QuorPublic::SystemHealth* out, bool registerTemporarily) {
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  if (!initialised()) return ErrorCode::API_InitNotCalled;
  std::vector<DataType> temporary;
  // Removes what this call added and nobody claimed since, on every way out.
  struct Cleanup {
    ClientHeadsetImpl& client;
    std::vector<DataType>& types;
    ~Cleanup() {
      try {
        for (DataType type : types) client.removeTemporaryRegistration(type);
      } catch (...) {
        LogStream(LogLevel::Error, "Unable to get system health: ") << CurrentExceptionText();
      }
    }
  } cleanup{*this, temporary};
  try {
    QuorPublic::SystemHealth health{};
    if (registerTemporarily) {
      for (DataType type : {DataType::Gaze, DataType::Position}) {
        if (sharedData_.isOpen(type)) continue;
        // A type wanted already is not ours to remove afterwards.
        if (addTemporaryRegistration(type)) temporary.push_back(type);
      }
      if (!temporary.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    HeadsetStateRecord state{};
    ErrorCode e0 = readHeadsetState(state, false);
    if (e0 == ErrorCode::None && state.error != 0) e0 = static_cast<ErrorCode>(state.error);
    GazeRecord gaze{};
    ErrorCode g = readGaze(gaze, false);
    if (g == ErrorCode::None && gaze.error != 0) g = static_cast<ErrorCode>(gaze.error);
    PoseRecord pose{};
    ErrorCode p = readPose(pose, false);
    if (p == ErrorCode::None && pose.error != 0) p = static_cast<ErrorCode>(pose.error);

    int32_t u = 0;
    if (e0 != ErrorCode::None) {
      health.headsetStatus = 5;
      health.headsetError = static_cast<int32_t>(e0);
    } else {
      if (!state.orientationFlag) {
        health.headsetStatus = 4;
        health.eyeStatus = 4;
        health.eyeHardwareStatus = 4;
        u = 4;
      } else {
        health.headsetStatus = 1;
      }
      if (state.tooOldHeadset) {
        health.headsetStatus = 5;
        health.headsetError = static_cast<int32_t>(ErrorCode::Hardware_WrongFirmwareVersion);
      }
    }
    if (g == ErrorCode::None || g == ErrorCode::Connect_NotConnected) {
      if (state.eyeFlag1) {
        // Stale data says nothing about the calibration: stale wins.
        if (state.now - state.lastEyeUpdate >= 500) {
          health.eyeStatus = 3;
        } else {
          health.eyeStatus = state.eyeTrackingCalibrated ? 1 : 2;
        }
      }
      health.eyeHardwareStatus = state.eyeFlag2 ? 1 : u;
    } else {
      health.eyeStatus = 5;
      health.eyeError = static_cast<int32_t>(g);
    }
    if (p == ErrorCode::None || p == ErrorCode::Connect_NotConnected) {
      if (!state.positionFlag1) {
        health.positionStatus = state.lastPositionUpdate != 0 ? 4 : 0;
      } else {
        health.positionStatus = state.now - state.lastPositionUpdate < 500 ? 1 : 3;
      }
      health.positionHardwareStatus = state.positionFlag2 ? 1 : 4;
    } else if (p == ErrorCode::Position_NoCameraFound) {
      health.positionStatus = 4;
    } else {
      health.positionStatus = 5;
      health.positionError = static_cast<int32_t>(p);
    }
    *out = health;
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to get system health: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

}  // namespace Quor
