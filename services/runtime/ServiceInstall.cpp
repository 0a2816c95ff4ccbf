#include "services/runtime/ServiceInstall.h"

#include <windows.h>

#include <stdexcept>

#include "common/platform/Text.h"

namespace QuorRuntime {

namespace {

std::runtime_error Failure(const std::string& what) {
  return std::runtime_error(what + " failed with error " + std::to_string(GetLastError()));
}

struct ScHandle {
  SC_HANDLE handle;
  ~ScHandle() {
    if (handle) CloseServiceHandle(handle);
  }
};

std::string ThisProgram() {
  std::vector<WCHAR> buffer(4096);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) throw Failure("GetModuleFileNameW");
  return Quor::WideToUtf8(Quor::WStringView(buffer.data(), length));
}

// Appends the argument, quoted when it must be. (Built by appending: g++ 12
// at -O3 warns falsely about overlapping copies in chains of string +.)
void AppendQuoted(std::string& line, const std::string& text) {
  line += ' ';
  if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '\\';
    line += c;
  }
  line += '"';
}

}  // namespace

void InstallService(const std::string& name, const std::vector<std::string>& arguments) {
  std::string commandLine;
  commandLine += '"';
  commandLine += ThisProgram();
  commandLine += "\" --service";
  for (const std::string& argument : arguments) AppendQuoted(commandLine, argument);
  ScHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE)};
  if (!manager.handle) throw Failure("OpenSCManagerW");
  const Quor::WString wideName = Quor::Utf8ToWide(name);
  const Quor::WString wideCommand = Quor::Utf8ToWide(commandLine);
  ScHandle service{CreateServiceW(manager.handle, wideName.c_str(), wideName.c_str(), SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                  wideCommand.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)};
  if (!service.handle) throw Failure("CreateServiceW " + name);
}

void UninstallService(const std::string& name) {
  ScHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
  if (!manager.handle) throw Failure("OpenSCManagerW");
  const Quor::WString wideName = Quor::Utf8ToWide(name);
  ScHandle service{OpenServiceW(manager.handle, wideName.c_str(), SERVICE_ALL_ACCESS)};
  if (!service.handle) throw Failure("OpenServiceW " + name);
  SERVICE_STATUS status{};
  ControlService(service.handle, SERVICE_CONTROL_STOP, &status);  // not running is fine
  if (!DeleteService(service.handle)) throw Failure("DeleteService " + name);
}

}  // namespace QuorRuntime
