// A Windows service that does nothing but run: the service tests install it,
// start it through the module and stop it. It reports running as soon as the
// service manager starts it, and stopped when it is told to stop.
#include <windows.h>

namespace {

SERVICE_STATUS_HANDLE gStatusHandle = nullptr;
HANDLE gStopEvent = nullptr;

void Report(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWin32ExitCode = NO_ERROR;
  status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 5000;
  SetServiceStatus(gStatusHandle, &status);
}

// Runs on the dispatcher's thread.
void WINAPI Control(DWORD control) {
  if (control != SERVICE_CONTROL_STOP) return;
  Report(SERVICE_STOP_PENDING);
  SetEvent(gStopEvent);
}

// Runs on a thread that the dispatcher starts; the service is stopped when
// it returns after reporting so.
void WINAPI ServiceMain(DWORD, LPWSTR* names) {
  gStatusHandle = RegisterServiceCtrlHandlerW(names && names[0] ? names[0] : L"", Control);
  if (!gStatusHandle) return;
  Report(SERVICE_RUNNING);
  WaitForSingleObject(gStopEvent, INFINITE);
  Report(SERVICE_STOPPED);
}

}  // namespace

int main() {
  gStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!gStopEvent) return 1;
  // An own-process service: the manager runs the table's only entry,
  // whatever the name it was installed under.
  wchar_t name[] = L"QuorTestService";
  const SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 2;
}
