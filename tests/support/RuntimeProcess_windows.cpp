/*
 * Drives the runtime as a Win32 process through the handles that CreateProcessW returns. The
 * constructor starts it and polls until it answers. stop() and kill() both terminate it, with exit
 * codes 0 and 137, and then wait in reap(), which closes the handles and keeps the code for later
 * calls. A service's process is looked up through the service control manager instead.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/support/RuntimeProcess.h"

namespace QuorHeadsetTest {

namespace detail {
bool WaitUntilAnswering(int port, std::chrono::milliseconds timeout);
}

namespace {
std::wstring Widen(const std::string& text) {
  // The first call only measures. With an explicit length no terminating null is counted or
  // written; the wstring brings its own.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}
}  // namespace

struct RuntimeProcess::Os {
  PROCESS_INFORMATION info{};
  // Set once the handles are closed: from then on they must not be used, and reap() only repeats
  // the status.
  bool ended = false;
  int status = -1;

  int reap(DWORD timeoutMs) {
    if (ended) return status;
    // A time-out leaves the handles open, so a later call can wait again.
    if (WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    ended = true;
    status = static_cast<int>(code);
    return status;
  }
};

RuntimeProcess::RuntimeProcess(int port, const std::vector<std::string>& extra) : port_(port), os_(new Os) {
  std::string line = "\"" + RuntimeProgram() + "\" --port " + std::to_string(port);
  for (const auto& word : extra) line += " " + word;
  // CreateProcessW may write into its command line, so it needs a buffer that can be changed.
  std::wstring wideLine = Widen(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, wideLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &os_->info)) {
    throw std::runtime_error("cannot start " + line + ": error " + std::to_string(GetLastError()));
  }
  if (!detail::WaitUntilAnswering(port, std::chrono::milliseconds(15000))) {
    // A throwing constructor skips the destructor, so the process must be ended here.
    kill();
    throw std::runtime_error("quor-runtime.exe does not answer on port " + std::to_string(port));
  }
}

RuntimeProcess::~RuntimeProcess() { kill(); }

int RunRuntimeProgram(const std::vector<std::string>& args) {
  std::string line = "\"" + RuntimeProgram() + "\"";
  for (const auto& word : args) line += " " + word;
  std::wstring wideLine = Widen(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  RuntimeProcess::Os process;
  if (!CreateProcessW(nullptr, wideLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process.info)) {
    return -1;
  }
  const int status = process.reap(10000);
  if (status < 0) TerminateProcess(process.info.hProcess, 1);
  return status;
}

int RuntimeProcess::stop(std::chrono::milliseconds timeout) {
  // A console program has no stop request that a test can send it here.
  if (!os_->ended) TerminateProcess(os_->info.hProcess, 0);
  return os_->reap(static_cast<DWORD>(timeout.count()));
}

void RuntimeProcess::kill() {
  if (os_->ended) return;
  // The code matches what the Linux side reports for SIGKILL, 128 + 9. TerminateProcess returns
  // before the process is gone, hence the wait after it.
  TerminateProcess(os_->info.hProcess, 137);
  os_->reap(5000);
}

bool KillServiceProcess(const std::string& name) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return false;
  SC_HANDLE service = OpenServiceW(manager, Widen(name).c_str(), SERVICE_QUERY_STATUS);
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  // The process id is 0 while the service is not running, which counts as not found.
  const bool found = service && QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                                     sizeof status, &needed) &&
                     status.dwProcessId != 0;
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (!found) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, status.dwProcessId);
  if (!process) return false;
  const bool ended = TerminateProcess(process, 1) != 0;
  CloseHandle(process);
  return ended;
}

}  // namespace QuorHeadsetTest
