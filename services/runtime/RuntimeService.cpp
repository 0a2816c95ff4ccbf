#include "services/runtime/RuntimeService.h"

#include <cmath>

#include "common/errors/ErrorCode.h"
#include "common/errors/CurrentExceptionText.h"
#include "src/RuntimeCommon/MessageSerialization.h"
#include "ipc/contracts/Versions.h"

namespace QuorRuntime {

using Quor::DataType;
using Quor::ServerResponse;
using Quor::ServiceCommand;
using QuorPublic::ErrorCode;

namespace {

using Quor::kProtocolVersion;
constexpr float kDefaultLedBrightness = 0.6f;
// The calibration shows nine points, 1.5 s each, on a 3 x 3 grid.
constexpr float kSecondsPerPoint = 1.5f;
constexpr int kCalibrationPoints = 9;

bool KnownDataType(int32_t value) {
  switch (static_cast<DataType>(value)) {
    case DataType::HeadsetState:
    case DataType::Orientation:
    case DataType::Position:
    case DataType::Gaze:
    case DataType::EyeImage:
    case DataType::PositionImage:
    case DataType::Metrics:
      return true;
    case DataType::Message:
      return false;
  }
  return false;
}

}  // namespace

RuntimeService::RuntimeService(RuntimeRegions& regions, HeadsetSimulation& simulation)
    : regions_(regions), simulation_(simulation) {}

void RuntimeService::Fail(ServerResponse& reply, ErrorCode code) {
  reply.set_error(true);
  reply.set_errorcode(static_cast<int32_t>(code));
}

std::string RuntimeService::answer(const std::string& request) {
  ServiceCommand command;
  ServerResponse reply;
  if (!command.ParseFromString(request)) {
    // Bytes that are no command, or a command without its operation (an
    // operation this schema does not know arrives that way too).
    Fail(reply, ErrorCode::Server_General);
  } else {
    try {
      handle(command, reply);
    } catch (...) {
      reply.Clear();
      Fail(reply, ErrorCode::Server_General);
    }
  }
  std::string bytes;
  if (!Quor::SerializeMessage(reply, bytes)) {
    ServerResponse fallback;
    Fail(fallback, ErrorCode::Server_General);
    (void)Quor::SerializeMessage(fallback, bytes);
  }
  return bytes;
}

void RuntimeService::handle(const ServiceCommand& command, ServerResponse& reply) {
  reply.set_error(false);
  if (!command.has_protocolversion() || command.protocolversion() != kProtocolVersion) {
    Fail(reply, ErrorCode::Connect_ClientVersionTooOld);
    return;
  }
  const bool known = command.has_processid() && clients_.count(command.processid()) != 0;
  Client& client = clients_[command.processid()];
  client.lastSeenMs = simulation_.nowMs();

  switch (command.op()) {
    case ServiceCommand::REQUESTDATA:
      requestData(command, client, reply);
      return;
    case ServiceCommand::STOPDATA:
      if (!command.has_datatype()) return Fail(reply, ErrorCode::API_InvalidArgument);
      client.registrations.erase(static_cast<DataType>(command.datatype()));
      return;
    case ServiceCommand::KEEPALIVE:
      // A process we do not know (new, or forgotten after its silence) is
      // told so; its next registration makes it known again.
      if (!known || client.registrations.empty()) reply.set_errorcode(static_cast<int32_t>(ErrorCode::Server_HeartbeatNotRegistered));
      return;
    case ServiceCommand::RUNTIMEINFO:
      reply.mutable_version()->set_major_num(0);
      reply.mutable_version()->set_minor_num(17);
      reply.mutable_version()->set_build_num(0);
      return;
    case ServiceCommand::GETHEADSETHARDWAREINFO: {
      auto* info = reply.mutable_headsethardwareinfo();
      info->set_serialnumber("QSIM-0001");
      info->set_manufacturer("Quor");
      info->set_modelname("Quor simulated headset");
      return;
    }
    case ServiceCommand::GETREQESTEDCAPABILITIES: {
      int bits = 0;
      if (client.registrations.count(DataType::Gaze)) bits |= 1;
      if (client.registrations.count(DataType::Orientation)) bits |= 2;
      if (client.registrations.count(DataType::Position)) bits |= 4;
      reply.set_capabilities(bits);
      return;
    }
    case ServiceCommand::GETEYEFRAMESYNCLOCATION:
      reply.set_stringdata(simulation_.eyeFrameEventName());
      return;
    case ServiceCommand::STARTFULLCALIBRATION:
    case ServiceCommand::STARTCALIBRATION:
      calibration_ = {true, 0};
      simulation_.controls().lock()->eyeTrackingCalibrated = false;
      return;
    case ServiceCommand::STOPFULLCALIBRATION:
    case ServiceCommand::STOPCALIBRATION:
      if (calibration_.running) endCalibration(false);
      return;
    case ServiceCommand::QUERYFULLCALIBRATION:
      reply.set_booldata(calibration_.running);
      return;
    case ServiceCommand::TICKCALIBRATOR:
      tickCalibration(command, reply);
      return;
    case ServiceCommand::TURNONEYELEDS:
      eyeLedsOn_ = true;
      return;
    case ServiceCommand::TURNOFFEYELEDS:
      eyeLedsOn_ = false;
      return;
    case ServiceCommand::GETEYELEDINFO: {
      auto* info = reply.mutable_eyeledinfo();
      info->set_defaultbrightnessleft(kDefaultLedBrightness);
      info->set_defaultbrightnessright(kDefaultLedBrightness);
      info->set_currentbrightnessleft(eyeLedsOn_ ? ledLeft_ : 0.0f);
      info->set_currentbrightnessright(eyeLedsOn_ ? ledRight_ : 0.0f);
      return;
    }
    case ServiceCommand::SETEYELEDBRIGHTNESS: {
      if (!command.has_eyeledbrightness()) return Fail(reply, ErrorCode::API_InvalidArgument);
      const float left = command.eyeledbrightness().left(), right = command.eyeledbrightness().right();
      if (!(left >= 0 && left <= 1 && right >= 0 && right <= 1)) return Fail(reply, ErrorCode::API_InvalidArgument);
      ledLeft_ = left;
      ledRight_ = right;
      return;
    }
    case ServiceCommand::TAREORIENTATION:
      simulation_.controls().lock()->tareRequested = true;
      return;
    case ServiceCommand::TAREPOSITION:
      simulation_.controls().lock()->tarePositionRequested = true;
      return;
    case ServiceCommand::TURNONPOSITIONTRACKINGLEDS:
      simulation_.controls().lock()->positionLeds = true;
      return;
    case ServiceCommand::TURNOFFPOSITIONTRACKINGLEDS:
      simulation_.controls().lock()->positionLeds = false;
      return;
    case ServiceCommand::STOPEYETRACKING:
      simulation_.controls().lock()->eyeTracking = false;
      return;
    case ServiceCommand::RESUMEEYETRACKING:
      simulation_.controls().lock()->eyeTracking = true;
      return;
    case ServiceCommand::SETPROFILE:
      if (!command.has_profileid() || command.profileid() < 0) return Fail(reply, ErrorCode::User_ErrorLoadingProfile);
      profile_ = command.profileid();
      return;
    case ServiceCommand::STARTRECORDING: {
      int type;
      if (!videoType(command, reply, type)) return;
      if (command.intdata2() < 0 || command.intdata2() > 3) return Fail(reply, ErrorCode::API_InvalidEnumValue);
      recording_[type] = 1;
      return;
    }
    case ServiceCommand::STOPRECORDING: {
      int type;
      if (videoType(command, reply, type)) recording_[type] = 0;
      return;
    }
    case ServiceCommand::ISRECORDING: {
      int type;
      if (videoType(command, reply, type)) reply.set_intdata(recording_[type]);
      return;
    }
    case ServiceCommand::STARTPLAYBACK: {
      int type;
      if (!videoType(command, reply, type)) return;
      if (command.stringplayfilepath().empty()) return Fail(reply, ErrorCode::API_InvalidArgument);
      playFile_[type] = command.stringplayfilepath();
      playing_[type] = 1;
      return;
    }
    case ServiceCommand::PAUSEPLAYBACK: {
      int type;
      if (!videoType(command, reply, type)) return;
      if (playing_[type] == 0) return Fail(reply, ErrorCode::API_General);
      playing_[type] = 2;
      return;
    }
    case ServiceCommand::OFFPLAYBACK: {
      int type;
      if (videoType(command, reply, type)) playing_[type] = 0;
      return;
    }
    case ServiceCommand::ISPLAYING: {
      int type;
      if (videoType(command, reply, type)) reply.set_intdata(playing_[type]);
      return;
    }
    case ServiceCommand::GETPROJECTIONDATA: {
      const float half = static_cast<float>(std::tan(50.0 * 3.14159265358979323846 / 180.0));
      auto* data = reply.mutable_projectiondata();
      data->set_fr_left(-half);
      data->set_fr_right(half);
      data->set_fr_top(half);
      data->set_fr_bottom(-half);
      return;
    }
    case ServiceCommand::GETEYETOHEADMATRIX: {
      auto* matrix = reply.mutable_matrixdata();
      matrix->set_rows(4);
      matrix->set_cols(4);
      for (int i = 0; i < 16; ++i) {
        float value = i % 5 == 0 ? 1.0f : 0.0f;
        if (i == 12) value = command.whicheye() == ServiceCommand::RIGHT ? 0.032f : -0.032f;
        matrix->add_values(value);
      }
      return;
    }
    case ServiceCommand::MANUALDRIFTCORRECTION:
    case ServiceCommand::MANUALGYROCALIBRATION:
    case ServiceCommand::TIMINGEVENTS:
      return;
  }
  Fail(reply, ErrorCode::Code_NotImplementedYet);
}

void RuntimeService::requestData(const ServiceCommand& command, Client& client, ServerResponse& reply) {
  if (!command.has_datatype() || !KnownDataType(command.datatype())) {
    return Fail(reply, ErrorCode::Server_DataCreationError);
  }
  const auto type = static_cast<DataType>(command.datatype());
  try {
    reply.set_dataaddress(regions_.ensure(type, [this, type](std::byte* region) { simulation_.initialise(type, region); }));
  } catch (...) {
    return Fail(reply, ErrorCode::Server_DataCreationError);
  }
  client.registrations.insert(type);
}

void RuntimeService::tickCalibration(const ServiceCommand& command, ServerResponse& reply) {
  if (!calibration_.running) return Fail(reply, ErrorCode::Eye_CalibrationFailed);
  if (command.has_ticktime() && std::isfinite(command.ticktime()) && command.ticktime() > 0) {
    calibration_.elapsed += command.ticktime();
  }
  // A client's tick may be of any length: past the last point the count is
  // only "done", and never leaves the range of int.
  const float points = calibration_.elapsed / kSecondsPerPoint;
  const int point = points >= static_cast<float>(kCalibrationPoints) ? kCalibrationPoints : static_cast<int>(points);
  auto* data = reply.mutable_calibrationdata();
  if (point >= kCalibrationPoints) {
    endCalibration(true);
    data->set_shouldstopcalibration(true);
    data->set_calibrationscale(0);
    auto* where = data->mutable_calibrationpoint();
    where->set_x(0);
    where->set_y(0);
    return;
  }
  // The point travels across a 3 x 3 grid, shrinking as its time runs out.
  const float within = calibration_.elapsed / kSecondsPerPoint - static_cast<float>(point);
  auto* where = data->mutable_calibrationpoint();
  where->set_x(-0.5 + 0.5 * (point % 3));
  where->set_y(0.5 - 0.5 * (point / 3));
  where->set_z(1.0);
  data->set_calibrationscale(1.0f - 0.8f * within);
  data->set_shouldstopcalibration(false);
}

void RuntimeService::endCalibration(bool completed) {
  calibration_.running = false;
  simulation_.controls().lock()->eyeTrackingCalibrated = completed;
}

bool RuntimeService::videoType(const ServiceCommand& command, ServerResponse& reply, int& type) {
  if (!command.has_intdata() || command.intdata() < 0 || command.intdata() > 1) {
    Fail(reply, ErrorCode::API_InvalidEnumValue);
    return false;
  }
  type = static_cast<int>(command.intdata());
  return true;
}

void RuntimeService::forgetSilentClients() {
  const int64_t now = simulation_.nowMs();
  for (auto it = clients_.begin(); it != clients_.end();) {
    if (now - it->second.lastSeenMs > kClientTimeoutMs) {
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace QuorRuntime
