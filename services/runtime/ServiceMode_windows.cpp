// Running under the Windows service manager: the dispatcher calls
// ServiceMain on its own thread, which reports the service's states and
// serves until the manager sends a stop.
#include <windows.h>

#include <string>

#include "common/platform/Text.h"
#include "common/platform/ThreadName.h"
#include "services/runtime/RuntimeMain.h"

namespace QuorRuntime {

namespace {

const RuntimeOptions* gOptions = nullptr;
std::atomic<bool>* gStop = nullptr;
SERVICE_STATUS_HANDLE gStatusHandle = nullptr;
int gResult = 0;

void Report(DWORD state, DWORD exitCode = NO_ERROR) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWin32ExitCode = exitCode;
  status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 3000;
  if (gStatusHandle) SetServiceStatus(gStatusHandle, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, LPVOID, LPVOID) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    Report(SERVICE_STOP_PENDING);
    gStop->store(true);
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, LPWSTR* names) {
  Quor::SetThreadName("RuntimeServiceMain");  // the dispatcher's thread, which serves
  gStatusHandle = RegisterServiceCtrlHandlerExW(names && names[0] ? names[0] : nullptr, Control, nullptr);
  if (!gStatusHandle) return;
  Report(SERVICE_START_PENDING);
  gResult = RunRuntime(*gOptions, *gStop, [] { Report(SERVICE_RUNNING); });
  Report(SERVICE_STOPPED, gResult == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR);
}

}  // namespace

int RunAsService(const RuntimeOptions& options, std::atomic<bool>& stop) {
  gOptions = &options;
  gStop = &stop;
  // The name is ignored for a service of its own process.
  Quor::WString name = Quor::Utf8ToWide("QuorRuntime");
  SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
  if (StartServiceCtrlDispatcherW(table)) return gResult;
  if (GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) return RunRuntime(options, stop);  // a console start
  return 1;
}

}  // namespace QuorRuntime
