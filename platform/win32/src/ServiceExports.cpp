// The service control manager.
#include <windows.h>

#include <cstring>

#include "HandleTable.h"
#include "ServiceObjects.h"
#include "ServiceStore.h"
#include "Win32Error.h"
#include "WideText.h"

using namespace QuorWin32;

namespace {

SC_HANDLE ToSc(HANDLE handle) { return reinterpret_cast<SC_HANDLE>(handle); }
HANDLE FromSc(SC_HANDLE handle) { return reinterpret_cast<HANDLE>(handle); }

std::shared_ptr<ServiceObject> Service(SC_HANDLE handle, DWORD right) {
  auto service = HandleTable::instance().get<ServiceObject>(FromSc(handle), ObjectKind::Service);
  if ((service->access() & right) != right) Fail(ERROR_ACCESS_DENIED);
  return service;
}

std::shared_ptr<ServiceManagerObject> Manager(SC_HANDLE handle) {
  return HandleTable::instance().get<ServiceManagerObject>(FromSc(handle), ObjectKind::ServiceManager);
}

std::string ServiceName(LPCWSTR name) {
  if (!name) Fail(ERROR_INVALID_PARAMETER);
  std::string utf8 = NameToUtf8(name);
  if (!ServiceStore::ValidName(utf8)) Fail(ERROR_INVALID_NAME);
  return utf8;
}

void FillStatus(const std::string& name, LPSERVICE_STATUS status, DWORD pendingState = 0) {
  std::memset(status, 0, sizeof *status);
  status->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  if (pendingState != 0) {
    status->dwCurrentState = pendingState;
  } else if (ServiceStore::RunningPid(name)) {
    status->dwCurrentState = SERVICE_RUNNING;
    status->dwControlsAccepted = SERVICE_ACCEPT_STOP;
  } else {
    status->dwCurrentState = SERVICE_STOPPED;
  }
}

}  // namespace

extern "C" {

WINBASEAPI SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess) {
  return Guarded<SC_HANDLE>(nullptr, [&]() -> SC_HANDLE {
    if (lpMachineName && lpMachineName[0] != 0) Fail(ERROR_NOT_SUPPORTED);  // no remote machines here
    if (lpDatabaseName && NameToUtf8(lpDatabaseName) != "ServicesActive") Fail(ERROR_DATABASE_DOES_NOT_EXIST);
    return ToSc(HandleTable::instance().add(std::make_shared<ServiceManagerObject>(dwDesiredAccess)));
  });
}

WINBASEAPI SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
  return Guarded<SC_HANDLE>(nullptr, [&]() -> SC_HANDLE {
    Manager(hSCManager);
    std::string name = ServiceName(lpServiceName);
    if (!ServiceStore::Exists(name)) Fail(ERROR_SERVICE_DOES_NOT_EXIST);
    return ToSc(HandleTable::instance().add(std::make_shared<ServiceObject>(name, dwDesiredAccess)));
  });
}

WINBASEAPI SC_HANDLE WINAPI CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName,
                                           DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                                           DWORD dwErrorControl, LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup,
                                           LPDWORD lpdwTagId, LPCWSTR lpDependencies, LPCWSTR lpServiceStartName,
                                           LPCWSTR lpPassword) {
  // Display name, start type, groups, dependencies and accounts have no
  // meaning for a definition file: the command line is all it holds.
  (void)lpDisplayName;
  (void)dwServiceType;
  (void)dwStartType;
  (void)dwErrorControl;
  (void)lpLoadOrderGroup;
  (void)lpDependencies;
  (void)lpServiceStartName;
  (void)lpPassword;
  return Guarded<SC_HANDLE>(nullptr, [&]() -> SC_HANDLE {
    if (lpdwTagId) *lpdwTagId = 0;
    auto manager = Manager(hSCManager);
    if (!(manager->access() & SC_MANAGER_CREATE_SERVICE)) Fail(ERROR_ACCESS_DENIED);
    std::string name = ServiceName(lpServiceName);
    if (!lpBinaryPathName || lpBinaryPathName[0] == 0) Fail(ERROR_INVALID_PARAMETER);
    std::string commandLine = NameToUtf8(lpBinaryPathName);
    if (commandLine.find_first_of("\r\n") != std::string::npos) Fail(ERROR_INVALID_PARAMETER);
    ServiceStore::Create(name, commandLine);
    return ToSc(HandleTable::instance().add(std::make_shared<ServiceObject>(name, dwDesiredAccess)));
  });
}

WINBASEAPI BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCWSTR* lpServiceArgVectors) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    auto service = Service(hService, SERVICE_START);
    if (dwNumServiceArgs > 0 && !lpServiceArgVectors) Fail(ERROR_INVALID_PARAMETER);
    // The arguments are appended to the definition's command line.
    std::vector<std::string> args;
    for (DWORD i = 0; i < dwNumServiceArgs; ++i) {
      if (!lpServiceArgVectors[i]) Fail(ERROR_INVALID_PARAMETER);
      args.push_back(NameToUtf8(lpServiceArgVectors[i]));
    }
    ServiceStore::Start(service->name(), args);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpServiceStatus) Fail(ERROR_INVALID_PARAMETER);
    if (dwControl == SERVICE_CONTROL_STOP) {
      auto service = Service(hService, SERVICE_STOP);
      bool stopped = ServiceStore::Stop(service->name());
      FillStatus(service->name(), lpServiceStatus, stopped ? SERVICE_STOPPED : SERVICE_STOP_PENDING);
      return TRUE;
    }
    if (dwControl == SERVICE_CONTROL_INTERROGATE) {
      auto service = Service(hService, SERVICE_INTERROGATE);
      if (!ServiceStore::RunningPid(service->name())) Fail(ERROR_SERVICE_NOT_ACTIVE);
      FillStatus(service->name(), lpServiceStatus);
      return TRUE;
    }
    Service(hService, 0);
    Fail(ERROR_INVALID_SERVICE_CONTROL);
  });
}

WINBASEAPI BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    auto service = Service(hService, SERVICE_QUERY_STATUS);
    if (!lpServiceStatus) Fail(ERROR_INVALID_PARAMETER);
    FillStatus(service->name(), lpServiceStatus);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI DeleteService(SC_HANDLE hService) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    ServiceStore::Remove(Service(hService, DELETE)->name());
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    HandleTable::instance().remove(FromSc(hSCObject), {ObjectKind::ServiceManager, ObjectKind::Service});
    return TRUE;
  });
}

}  // extern "C"
