#include "ipc/SyncSignal.h"

#include <utility>

#include "common/config/Config.h"
#include "common/errors/LastError.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Text.h"
#include "common/platform/RandomUuid.h"

namespace Quor {

std::string ToString(SyncWaitResult value) {
  switch (value) {
    case SyncWaitResult::Signaled:
      return "SyncWaitResult::Signaled";
    case SyncWaitResult::TimedOut:
      return "SyncWaitResult::TimedOut";
  }
  return "SyncWaitResult(" + std::to_string(static_cast<int32_t>(value)) + ")";
}

SyncSignal::SyncSignal(std::string name, HANDLE handle) noexcept : name_(std::move(name)), handle_(handle) {}

SyncSignal::~SyncSignal() {
  if (handle_ && !CloseHandle(handle_)) {
    const LastError error = LastError::Capture();
    LogStream(LogLevel::Error, "unable to destroy sync handle ") << name_ << ": " << error;
  }
}

SyncSignal::SyncSignal(SyncSignal&& other) noexcept { *this = std::move(other); }

SyncSignal& SyncSignal::operator=(SyncSignal&& other) noexcept {
  if (this != &other) {
    try {
      name_ = other.name_;
      other.name_ += "_MOVED";
    } catch (...) {
      // Out of memory for a name: the handles still change hands below.
    }
    std::swap(handle_, other.handle_);
  }
  return *this;
}

void SyncSignal::signal() {
  if (!handle_) ThrowStream("Invalid handle").raise();
  if (!SetEvent(handle_)) {
    const LastError error = LastError::Capture();
    (ThrowStream("SetEvent: ") << error).raise();
  }
  if (GetConfigBool(ConfigKeys::SYNC_SIGNAL_IS_PULSE, [] { return false; })) {
    if (!ResetEvent(handle_)) {
      const LastError error = LastError::Capture();
      (ThrowStream("ResetEvent: ") << error).raise();
    }
  }
}

SyncWaitResult SyncSignal::wait(uint32_t milliseconds) {
  if (!handle_) ThrowStream("Invalid handle").raise();
  if (WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0) {
    LogStream(LogLevel::Warning, "Sync signal ") << name_ << " missed one or more syncs.";
  }

  struct WaitingFlag {
    std::atomic<bool>& flag;
    explicit WaitingFlag(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_release); }
    ~WaitingFlag() { flag.store(false, std::memory_order_release); }
  } waitingFlag(waiting_);

  const DWORD result = WaitForSingleObject(handle_, milliseconds);
  switch (result) {
    case WAIT_OBJECT_0:
      return SyncWaitResult::Signaled;
    case WAIT_TIMEOUT:
      return SyncWaitResult::TimedOut;
    case WAIT_FAILED: {
      const LastError error = LastError::Capture();
      (ThrowStream("WaitForSingleObject failed: ") << error).raise();
    }
    default:
      (ThrowStream("WaitForSingleObject ") << result).raise();
  }
}

SyncSignal CreateSyncSignal(const std::string& name) {
  const std::string baseName = name.empty() ? "QUOR-" + RandomUuidString() : name;

  // A present but empty-of-rules (null) DACL: the service runs as another
  // user and must be able to open and set the event.
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE)) {
    const LastError error = LastError::Capture();
    (ThrowStream("SetSecurityDescriptorDacl: ") << error).raise();
  }
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof(SECURITY_ATTRIBUTES);
  attributes.lpSecurityDescriptor = &descriptor;
  attributes.bInheritHandle = FALSE;

  const std::string fullName = "Global\\" + baseName;
  const WString wideName = Utf8ToWide(fullName);
  // An existing event of that name is joined: CreateEventW returns it.
  HANDLE handle = CreateEventW(&attributes, FALSE, FALSE, wideName.c_str());
  if (!handle) {
    const LastError error = LastError::Capture();
    (ThrowStream("Create failed: ") << error).raise();
  }
  SyncSignal created(fullName, handle);
  LogStream(LogLevel::Debug, "Created sync signal ") << fullName;
  return created;
}

SyncSignal OpenSyncSignal(const std::string& fullName) {
  const WString wideName = Utf8ToWide(fullName);
  HANDLE handle = OpenEventW(EVENT_ALL_ACCESS, FALSE, wideName.c_str());
  if (!handle) {
    const LastError error = LastError::Capture();
    (ThrowStream("unable to open: ") << error).raise();
  }
  SyncSignal opened(fullName, handle);
  LogStream(LogLevel::Debug, "Opened sync signal ") << fullName;
  return opened;
}

}  // namespace Quor
