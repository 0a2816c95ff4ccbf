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
#include "headset/RunningHeartbeats.h"
#include "src/RuntimeCommon/MessageSerialization.h"
#include "ipc/contracts/Versions.h"

namespace Quor {

using QuorPublic::ErrorCode;

namespace {

constexpr int64_t kCommandTimeoutMs = 100;
constexpr auto kHeartbeatPeriod = std::chrono::milliseconds(500);
constexpr int64_t kForcedRegistrationNs = 5000000000;
// With AUTOSTART_SERVICE set, a runtime lost this long is started again, and
// again at the second interval while it stays away.
constexpr int64_t kRestartAfterLossNs = 2000000000;
constexpr int64_t kRestartRetryNs = 5000000000;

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
    bool held;
    {
      auto wanted = wanted_.lock();
      held = !wanted->empty();
      wanted->clear();
    }
    if (held) UpdateRegistrations(false);
  } catch (...) {
    LogStream(LogLevel::Error, "~ClientHeadset: ") << CurrentExceptionText();
  }
}

ErrorCode ClientHeadsetImpl::Initialise(int capabilities, bool isInternal) {
  try {
    logInitialise();
    std::lock_guard<std::mutex> once(initialiseMutex_);
    if (heartbeat_) return ErrorCode::API_InitAlreadyCalled;
    AutostartService();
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
    UpdateRegistrations(false);
    RunningHeartbeats::add(heartbeat.get());
    try {
      std::thread(&ClientHeadsetImpl::HeartbeatLoop, std::move(heartbeat)).detach();
    } catch (...) {
      RunningHeartbeats::remove(heartbeat_.get());
      throw;
    }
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

  Optional<std::string> answer = requester_.Request(std::move(payload), kCommandTimeoutMs);
  if (!answer) {
    if (sharedData_.closeAll()) {
      LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") cleared shared mem due to lost connection";
    }
    resetEyeSync();
    return ErrorCode::Connect_NotConnected;
  }
  if (op != ServiceCommand::REQUESTDATA && op != ServiceCommand::STOPDATA) UpdateRegistrations(false);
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

void ClientHeadsetImpl::AutostartService() noexcept {
  try {
    if (GetConfigBool(ConfigKeys::AUTOSTART_SERVICE, [] { return true; })) {
      StartRuntimeService(GetConfigString(ConfigKeys::RUNTIME_SERVICE_NAME, [] { return std::string("QuorRuntime"); }));
    }
  } catch (...) {
    try {
      LogStream(LogLevel::Error, "Unable to autostart service: ") << CurrentExceptionText();
    } catch (...) {
    }
  }
}

std::vector<ClientHeadsetImpl::PendingChange> ClientHeadsetImpl::registrationChanges(bool force) {
  std::vector<PendingChange> changes;
  auto wanted = wanted_.lock();
  for (int value = 0; value <= kLastTypeValue; ++value) {
    const auto type = static_cast<DataType>(value);
    const bool want = wanted->count(type) != 0;
    if (force || sharedData_.isOpen(type) != want) changes.push_back({type, want});
  }
  return changes;
}

void ClientHeadsetImpl::UpdateRegistrations(bool force) {
  // Nothing to do is the common case (after every command): decided without
  // queueing behind a pass in progress.
  if (!force && registrationChanges(false).empty()) return;
  std::lock_guard<std::mutex> pass(passMutex_);
  for (const PendingChange& change : registrationChanges(force)) {
    const DataType type = change.type;
    const bool want = change.want;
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
      if (want) {
        if (!reply.has_dataaddress()) ThrowStream("server returned no data address").raise();
        if (reply.dataaddress().empty()) ThrowStream("server returned empty address").raise();
      }
      // The reply applies to the wanted state this pass started from; a
      // change since then runs a pass of its own after this one.
      auto wanted = wanted_.lock();
      const std::string current = sharedData_.nameOf(type);
      if (!want) {
        if (!current.empty()) {
          LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") closing mem for " << type << " at "
                                     << current;
          sharedData_.close(type);
        }
        continue;
      }
      const std::string& address = reply.dataaddress();
      if (address == current) continue;
      if (!current.empty()) {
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

ErrorCode ClientHeadsetImpl::sendHeartbeat() {
  const ErrorCode result = SendCommand(ServiceCommand::KEEPALIVE);
  if (result == ErrorCode::None || result == ErrorCode::Connect_NotConnected ||
      result == ErrorCode::Server_HeartbeatNotRegistered) {
    return result;
  }
  (ThrowStream("sendHeartbeat: ") << result).raise();
}

void ClientHeadsetImpl::HeartbeatLoop(std::shared_ptr<HeartbeatSharedData> heartbeat) noexcept {
  SetThreadName("ClientHeartbeatThread");
  try {
    int64_t lastForced = SteadyNowNs();
    int64_t lostSince = 0;     // 0 while the runtime answers
    int64_t lastRestart = 0;   // the last start after a loss, 0 for none
    for (;;) {
      std::this_thread::sleep_for(kHeartbeatPeriod);
      bool restart = false;
      {
        std::lock_guard<std::mutex> lock(heartbeat->mutex);
        if (!heartbeat->running) break;
        ClientHeadsetImpl& client = *heartbeat->client;
        ErrorCode result = ErrorCode::None;
        try {
          result = client.sendHeartbeat();
        } catch (...) {
          LogStream(LogLevel::Error, "Unable to send heartbeat: ") << CurrentExceptionText();
        }
        const int64_t now = SteadyNowNs();
        // A runtime that does not know this client has restarted since it
        // last heard of it: what the client holds (regions, the eye frame
        // signal) belongs to the old one, so register again now rather
        // than at the next forced pass.
        const bool unknown = result == ErrorCode::Server_HeartbeatNotRegistered;
        if (unknown) client.resetEyeSync();
        if (unknown || now - lastForced > kForcedRegistrationNs) {
          lastForced = now;
          client.UpdateRegistrations(true);
        }
        if (result != ErrorCode::Connect_NotConnected) {
          lostSince = 0;
          lastRestart = 0;
        } else if (lostSince == 0) {
          lostSince = now;
        } else if (now - lostSince >= kRestartAfterLossNs &&
                   (lastRestart == 0 || now - lastRestart >= kRestartRetryNs)) {
          lastRestart = now;
          restart = true;
        }
      }
      // Outside the heartbeat mutex: the service manager may take its time,
      // and the client's destruction must not wait for it.
      if (restart) AutostartService();
    }
  } catch (...) {
    FatalError("Client Heartbeat");
  }
  RunningHeartbeats::release(heartbeat);
}

void ClientHeadsetImpl::AddRegistration(DataType type) {
  auto wanted = wanted_.lock();
  if (!wanted->insert(type).second) {
    // Held for a temporary registration: from now on it is the caller's.
    temporary_ &= ~Bit(type);
    return;
  }
  LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") added registration " << type;
  wanted.unlock();
  UpdateRegistrations(false);
}

void ClientHeadsetImpl::RemoveRegistration(DataType type) {
  auto wanted = wanted_.lock();
  if (wanted->erase(type) == 0) {
    LogStream(LogLevel::Warning) << "Attempted to remove nonexistant registration: " << type;
    return;
  }
  temporary_ &= ~Bit(type);
  LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") removed registration " << type;
  wanted.unlock();
  UpdateRegistrations(false);
}

bool ClientHeadsetImpl::addTemporaryRegistration(DataType type) {
  auto wanted = wanted_.lock();
  if (!wanted->insert(type).second) return false;
  temporary_ |= Bit(type);
  LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") added registration " << type;
  wanted.unlock();
  UpdateRegistrations(false);
  return true;
}

void ClientHeadsetImpl::removeTemporaryRegistration(DataType type) {
  auto wanted = wanted_.lock();
  if (!(temporary_ & Bit(type))) return;
  temporary_ &= ~Bit(type);
  wanted->erase(type);
  LogStream(LogLevel::Debug) << "ClientHeadset(" << Address(this) << ") removed registration " << type;
  wanted.unlock();
  UpdateRegistrations(false);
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
  wanted.unlock();
  UpdateRegistrations(false);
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
  wanted.unlock();
  UpdateRegistrations(false);
  return ErrorCode::None;
}

}  // namespace Quor
