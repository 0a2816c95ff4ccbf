// Lifecycle, the command path, the heartbeat and the data registrations.
#include "headset/ClientHeadsetImpl.h"

#include <windows.h>

#include <chrono>
#include <thread>
#include <utility>

#include "common/config/Config.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ErrorChecks.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Clock.h"
#include "common/platform/ThreadName.h"
#include "common/service/StartRuntimeService.h"
#include "common/trace/TraceHooks.h"
#include "headset/HeartbeatSharedData.h"
#include "src/RuntimeCommon/MessageSerialization.h"

namespace Quor {

using QuorPublic::ErrorCode;

namespace {

constexpr int kProtocolVersion = 18;
constexpr int64_t kCommandTimeoutMs = 100;
constexpr auto kHeartbeatPeriod = std::chrono::milliseconds(500);
constexpr int64_t kForcedRegistrationNs = 5000000000;

// A registration pass visits the type values 0 to 10; 7 to 9 name no data
// type and are only ever sent STOPDATA, by a forced pass.
constexpr int kLastTypeValue = 10;

const void* Address(const ClientHeadsetImpl* client) { return static_cast<const void*>(client); }

}  // namespace

std::unique_ptr<ClientHeadset> ClientHeadset::make() {
  try {
    return std::make_unique<ClientHeadsetImpl>();
  } catch (...) {
    LogStream(LogLevel::Error, "ClientHeadset::make failed: ") << CurrentExceptionText();
    return nullptr;
  }
}

ClientHeadsetImpl::ClientHeadsetImpl() : requester_("Headset", RuntimeIpcPortOption()) {
  LogStream(LogLevel::Debug) << "Creating ClientHeadset object (" << Address(this) << ")";
}

ClientHeadsetImpl::~ClientHeadsetImpl() {
  try {
    LogStream(LogLevel::Debug) << "Destroying ClientHeadset object (" << Address(this) << ")";
    if (heartbeat_) {
      std::lock_guard<std::mutex> lock(heartbeat_->mutex);
      heartbeat_->running = false;
    }
    auto wanted = wanted_.lock();
    if (!wanted->empty()) {
      wanted->clear();
      UpdateRegistrations(std::move(wanted), false);
    }
  } catch (...) {
    LogStream(LogLevel::Error, "~ClientHeadset: ") << CurrentExceptionText();
  }
}

ErrorCode ClientHeadsetImpl::Initialise(int capabilities, bool isInternal) {
  try {
    logInitialise();
    std::lock_guard<std::mutex> once(initialiseMutex_);
    if (heartbeat_) return ErrorCode::API_InitAlreadyCalled;
    try {
      if (GetConfigBool(ConfigKeys::AUTOSTART_SERVICE, [] { return true; })) {
        StartRuntimeService(GetConfigString(ConfigKeys::RUNTIME_SERVICE_NAME, [] { return std::string("QuorRuntime"); }));
      }
    } catch (...) {
      LogStream(LogLevel::Error, "Unable to autostart service: ") << CurrentExceptionText();
    }
    isInternal_ = isInternal;
    LogStream(LogLevel::Debug) << "ClientCap final: " << static_cast<QuorPublic::ClientCapabilities>(capabilities);
    {
      auto wanted = wanted_.lock();
      wanted->insert(DataType::HeadsetState);
      using QuorPublic::ClientCapabilities;
      if (capabilities & static_cast<int>(ClientCapabilities::Gaze)) wanted->insert(DataType::Gaze);
      if (capabilities & static_cast<int>(ClientCapabilities::Orientation)) wanted->insert(DataType::Orientation);
      if (capabilities & static_cast<int>(ClientCapabilities::Position)) wanted->insert(DataType::Position);
    }
    sharedData_.closeAll();
    auto heartbeat = std::make_shared<HeartbeatSharedData>();
    heartbeat->client = this;
    heartbeat_ = heartbeat;
    initialised_.store(true, std::memory_order_release);
    UpdateRegistrations(wanted_.lock(), false);
    std::thread(&ClientHeadsetImpl::HeartbeatLoop, std::move(heartbeat)).detach();
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Error in initialise: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

void ClientHeadsetImpl::SetNeedsDirectScreenAccess(bool value) {
  if (initialised()) {
    LogStream(LogLevel::Error, "SetNeedsDirectScreenAccess can only be used before Initialise");
    return;
  }
  needsDirectScreenAccess_ = value;
}

ErrorCode ClientHeadsetImpl::SendCommand(ServiceCommand::Operation op, ServerResponse* reply, ServiceCommand* command) {
  if (!initialised()) return ErrorCode::API_InitNotCalled;
  ServiceCommand local;
  ServiceCommand& message = command ? *command : local;
  message.set_op(op);
  message.set_processid(GetCurrentProcessId());
  message.set_protocolversion(kProtocolVersion);
  std::string payload;
  if (!SerializeMessage(message, payload)) ThrowStream("Unable to serialize string").raise();

  Optional<std::string> answer = requester_.SendRequest(std::move(payload), kCommandTimeoutMs).get();
  if (!answer) {
    if (sharedData_.closeAll()) {
      LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") cleared shared mem due to lost connection";
    }
    resetEyeSync();
    return ErrorCode::Connect_NotConnected;
  }
  if (op != ServiceCommand::REQUESTDATA && op != ServiceCommand::STOPDATA) {
    UpdateRegistrations(wanted_.lock(), false);
  }
  ServerResponse localReply;
  ServerResponse& response = reply ? *reply : localReply;
  if (!response.ParseFromString(*answer)) ThrowStream("Unable to parse response").raise();
  if (response.has_errorcode()) return static_cast<ErrorCode>(response.errorcode());
  if (response.error()) return ErrorCode::Server_General;
  return ErrorCode::None;
}

void ClientHeadsetImpl::resetEyeSync() {
  std::shared_ptr<SyncSignal> old;
  {
    std::lock_guard<std::mutex> lock(eyeSyncMutex_);
    old = std::move(eyeSync_);
  }
  // A wait in progress holds its own reference; the handle closes with the last.
}

void ClientHeadsetImpl::UpdateRegistrations(WantedSet::Accessor wanted, bool force) {
  for (int value = 0; value <= kLastTypeValue; ++value) {
    const auto type = static_cast<DataType>(value);
    const std::string current = sharedData_.nameOf(type);
    const bool open = !current.empty();
    const bool want = wanted->count(type) != 0;
    if (!force && open == want) continue;
    try {
      ServiceCommand command;
      command.set_datatype(static_cast<int32_t>(type));
      command.set_isinternal(isInternal_);
      command.set_needsdirectscreenaccess(needsDirectScreenAccess_);
      ServerResponse reply;
      const ErrorCode result = SendCommand(want ? ServiceCommand::REQUESTDATA : ServiceCommand::STOPDATA, &reply, &command);
      if (result == ErrorCode::Connect_NotConnected) return;
      if (result != ErrorCode::None) {
        (ThrowStream("Couldn't ") << (want ? "register" : "deregister") << " for " << type << " data: " << result).raise();
      }
      if (!want) {
        if (open) {
          LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") closing mem for " << type << " at "
                                     << current;
          sharedData_.close(type);
        }
        continue;
      }
      if (!reply.has_dataaddress()) ThrowStream("server returned no data address").raise();
      const std::string& address = reply.dataaddress();
      if (address.empty()) ThrowStream("server returned empty address").raise();
      if (address == current) continue;
      if (open) {
        LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") mem addr for " << type << " moved from "
                                   << current << " to " << address;
        sharedData_.close(type);
      } else {
        LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") opening mem for " << type << " at "
                                   << address;
      }
      sharedData_.open(type, address);
    } catch (...) {
      LogStream(LogLevel::Warning) << "Unable to add registration: " << type << ": " << CurrentExceptionText();
    }
  }
}

void ClientHeadsetImpl::sendHeartbeat() {
  const ErrorCode result = SendCommand(ServiceCommand::KEEPALIVE);
  if (result == ErrorCode::None || result == ErrorCode::Connect_NotConnected ||
      result == ErrorCode::Server_HeartbeatNotRegistered) {
    return;
  }
  (ThrowStream("sendHeartbeat: ") << result).raise();
}

void ClientHeadsetImpl::HeartbeatLoop(std::shared_ptr<HeartbeatSharedData> heartbeat) noexcept {
  SetThreadName("ClientHeartbeatThread");
  try {
    int64_t lastForced = SteadyNowNs();
    for (;;) {
      std::this_thread::sleep_for(kHeartbeatPeriod);
      std::lock_guard<std::mutex> lock(heartbeat->mutex);
      if (!heartbeat->running) return;
      ClientHeadsetImpl& client = *heartbeat->client;
      try {
        client.sendHeartbeat();
      } catch (...) {
        LogStream(LogLevel::Error, "Unable to send heartbeat: ") << CurrentExceptionText();
      }
      const int64_t now = SteadyNowNs();
      if (now - lastForced > kForcedRegistrationNs) {
        lastForced = now;
        client.UpdateRegistrations(client.wanted_.lock(), true);
      }
    }
  } catch (...) {
    FatalError("Client Heartbeat");
  }
}

void ClientHeadsetImpl::AddRegistration(DataType type) {
  auto wanted = wanted_.lock();
  if (!wanted->insert(type).second) return;
  LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") added registration " << type;
  UpdateRegistrations(std::move(wanted), false);
}

void ClientHeadsetImpl::RemoveRegistration(DataType type) {
  auto wanted = wanted_.lock();
  if (wanted->erase(type) == 0) {
    LogStream(LogLevel::Warning) << "Attempted to remove nonexistant registration: " << type;
    return;
  }
  LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") removed registration " << type;
  UpdateRegistrations(std::move(wanted), false);
}

bool ClientHeadsetImpl::HasRegistration(DataType type) {
  auto wanted = wanted_.lock();
  return wanted->count(type) != 0;
}

namespace {
struct ResearchRow {
  QuorPublic::ResearchCapabilities bit;
  DataType type;
};
constexpr ResearchRow kResearchTable[] = {{QuorPublic::ResearchCapabilities::EyeImage, DataType::EyeImage},
                                          {QuorPublic::ResearchCapabilities::PositionImage, DataType::PositionImage}};
}  // namespace

ErrorCode ClientHeadsetImpl::RegisterResearchCapabilities(int bits) {
  auto wanted = wanted_.lock();
  for (const ResearchRow& row : kResearchTable) {
    if (!(bits & static_cast<int>(row.bit))) continue;
    if (!wanted->insert(row.type).second) LogStream(LogLevel::Warning) << "Re-added existing registration: " << row.bit;
  }
  UpdateRegistrations(std::move(wanted), false);
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::UnregisterResearchCapabilities(int bits) {
  auto wanted = wanted_.lock();
  for (const ResearchRow& row : kResearchTable) {
    if (!(bits & static_cast<int>(row.bit))) continue;
    if (wanted->erase(row.type) == 0) {
      LogStream(LogLevel::Warning) << "Attempted to remove nonexistant registration: " << row.bit;
    }
  }
  UpdateRegistrations(std::move(wanted), false);
  return ErrorCode::None;
}

}  // namespace Quor
