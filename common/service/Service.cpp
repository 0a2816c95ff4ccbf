#include "common/service/Service.h"

#include <utility>

#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/SysVal.h"
#include "common/platform/Text.h"

namespace Quor {
namespace {

// Enough to look the service up; nothing that needs administrator rights.
constexpr DWORD kManagerAccess = SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS;
constexpr DWORD kReadAccess = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS;
constexpr DWORD kWriteAccess = kReadAccess | SERVICE_START | SERVICE_STOP;
static_assert(kManagerAccess == 0x15 && kReadAccess == 0x5 && kWriteAccess == 0x35);

}  // namespace

Service Service::create(std::string name, bool readOnly) { return Service(std::move(name), readOnly); }

Service::Service(std::string name, bool readOnly) noexcept : valid_(true), readOnly_(readOnly), name_(std::move(name)) {}

Service::Service(Service&& other) noexcept
    : valid_(std::exchange(other.valid_, false)),
      readOnly_(other.readOnly_),
      name_(std::exchange(other.name_, {})),
      handle_(std::move(other.handle_)) {}

Service& Service::operator=(Service&& other) noexcept {
  if (this != &other) {
    valid_ = std::exchange(other.valid_, false);
    readOnly_ = other.readOnly_;
    name_ = std::exchange(other.name_, {});
    handle_ = std::move(other.handle_);
  }
  return *this;
}

bool Service::exists() {
  if (!valid_) ThrowStream("invalid").raise();
  if (handle_) return true;

  const WString wideName = Utf8ToWide(name_);
  auto opened = SysCall(SC_HANDLE(nullptr), OpenSCManagerW, nullptr, nullptr, kManagerAccess);
  if (opened.hasError()) (ThrowStream("Error opening service manager: ") << opened.error()).raise();
  // Closed on every way out, the raise below included.
  ServiceHandle manager(opened.value());

  auto service = SysCall(SC_HANDLE(nullptr), OpenServiceW, manager.handle(), wideName.c_str(),
                         readOnly_ ? kReadAccess : kWriteAccess);
  if (!service.hasError()) {
    handle_ = ServiceHandle(service.value());
  } else if (service.error().code != ERROR_SERVICE_DOES_NOT_EXIST) {
    (ThrowStream("Error opening service: ") << SystemErrorText(service.error().code)).raise();
  }
  return bool(handle_);
}

void Service::start() {
  if (!valid_) ThrowStream("invalid").raise();
  if (readOnly_) ThrowStream("readonly").raise();
  if (!exists()) {
    LogStream(LogLevel::Warning, "Unable to start nonexistant service: ") << name_;
    return;
  }
  auto started = SysCall(BOOL(FALSE), StartServiceW, handle_.handle(), DWORD(0), nullptr);
  if (!started.hasError()) {
    LogStream(LogLevel::Debug, "Started service: ") << name_;
    return;
  }
  // A running service is what the caller wants.
  if (started.error().code == ERROR_SERVICE_ALREADY_RUNNING) return;
  (ThrowStream("Error starting service: ") << SystemErrorText(started.error().code)).raise();
}

std::ostream& operator<<(std::ostream& out, const Service& service) {
  return out << (service.valid() ? service.name() : std::string("invalid_service"));
}

}  // namespace Quor
