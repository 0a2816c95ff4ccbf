// Child processes on Windows: CreateProcessW, with the line channels on two
// anonymous pipes whose child ends the child inherits. It finds them by the
// handle values in QUOR_TEST_CHILD_SAY and QUOR_TEST_CHILD_HEAR (Windows
// keeps handle values within 32 bits, so they travel as numbers).
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/support/ChildProcessOs.h"
#include "tests/support/Portable.h"

namespace QuorTest {

namespace detail {

struct ChildHandles {
  HANDLE process = nullptr;  // closed, and null, once the child is reaped
  DWORD id = 0;
  HANDLE fromChild = nullptr;
  HANDLE toChild = nullptr;
};

}  // namespace detail

namespace {

detail::Channel ToChannel(HANDLE handle) { return reinterpret_cast<detail::Channel>(handle); }
HANDLE ToHandle(detail::Channel channel) { return reinterpret_cast<HANDLE>(channel); }

HANDLE HandleFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? LongToHandle(std::atoi(value)) : INVALID_HANDLE_VALUE;
}

std::wstring Widen(const std::string& text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// This process's environment without the child variables, plus `extra`, as
// a block for CreateProcessW.
std::wstring ChildEnvironment(const std::vector<std::wstring>& extra) {
  const std::wstring prefix = Widen(detail::kChildVariable);
  std::wstring block;
  LPWCH strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry && *entry; entry += wcslen(entry) + 1) {
    if (wcsncmp(entry, prefix.c_str(), prefix.size()) == 0) continue;
    block.append(entry);
    block.push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  for (const auto& entry : extra) {
    block.append(entry);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// A pipe whose `childEnd` (0: read, 1: write) is inheritable.
void MakePipe(HANDLE ends[2], int childEnd) {
  if (!CreatePipe(&ends[0], &ends[1], nullptr, 0)) throw std::runtime_error("ChildProcess: CreatePipe failed");
  SetHandleInformation(ends[childEnd], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

void Reaped(detail::ChildHandles& child) {
  CloseHandle(child.process);
  child.process = nullptr;
}

}  // namespace

void detail::ChildHandlesClose::operator()(ChildHandles* handles) const noexcept {
  if (handles->process) CloseHandle(handles->process);
  CloseHandle(handles->fromChild);
  CloseHandle(handles->toChild);
  delete handles;
}

// Children are started from one thread at a time: a handle made inheritable
// for one child would be inherited by another started meanwhile.
detail::ChildHandles* detail::StartChild(const std::vector<std::string>& variables) {
  const std::wstring program = ThisProgram().wstring();
  auto handles = std::make_unique<ChildHandles>();
  HANDLE up[2] = {nullptr, nullptr}, down[2] = {nullptr, nullptr};
  MakePipe(up, 1);
  try {
    MakePipe(down, 0);
  } catch (...) {
    CloseHandle(up[0]);
    CloseHandle(up[1]);
    throw;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE error = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &error, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);

  std::vector<std::wstring> extra;
  for (const auto& variable : variables) extra.push_back(Widen(variable));
  extra.push_back(L"QUOR_TEST_CHILD_SAY=" + std::to_wstring(HandleToLong(up[1])));
  extra.push_back(L"QUOR_TEST_CHILD_HEAR=" + std::to_wstring(HandleToLong(down[0])));
  std::wstring environment = ChildEnvironment(extra);
  std::wstring commandLine = L"\"" + program + L"\"";

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = error ? error : nul;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process);
  const DWORD startError = GetLastError();
  for (HANDLE handle : {up[1], down[0], nul, error}) {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  if (!started) {
    CloseHandle(up[0]);
    CloseHandle(down[1]);
    throw std::runtime_error("ChildProcess: CreateProcessW failed: " + std::to_string(startError));
  }
  CloseHandle(process.hThread);
  handles->process = process.hProcess;
  handles->id = process.dwProcessId;
  handles->fromChild = up[0];
  handles->toChild = down[1];
  return handles.release();
}

detail::Channel detail::FromChild(const ChildHandles& child) { return ToChannel(child.fromChild); }

std::int64_t detail::ProcessId(const ChildHandles& child) { return child.id; }

void detail::SendToChild(const ChildHandles& child, const std::string& text) {
  WriteAll(ToChannel(child.toChild), text);
}

std::optional<int> detail::WaitForExit(ChildHandles& child, std::chrono::milliseconds timeout) {
  if (!child.process) return std::nullopt;
  int status = -1;
  if (WaitForSingleObject(child.process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    TerminateProcess(child.process, 1);
    WaitForSingleObject(child.process, INFINITE);
  } else {
    DWORD code = 0;
    GetExitCodeProcess(child.process, &code);
    status = static_cast<int>(code);
  }
  Reaped(child);
  return status;
}

void detail::Kill(ChildHandles& child) noexcept {
  if (!child.process) return;
  TerminateProcess(child.process, 1);
  WaitForSingleObject(child.process, INFINITE);
  Reaped(child);
}

// Anonymous pipes have no overlapped reads: wait by peeking.
size_t detail::ReadSome(Channel channel, char* data, size_t size, std::chrono::steady_clock::time_point deadline) {
  const HANDLE pipe = ToHandle(channel);
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return 0;  // closed
    if (available > 0) {
      DWORD n = 0;
      const DWORD want = available < size ? available : static_cast<DWORD>(size);
      return ReadFile(pipe, data, want, &n, nullptr) ? n : 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

size_t detail::WriteSome(Channel channel, const char* data, size_t size) {
  DWORD n = 0;
  if (!WriteFile(ToHandle(channel), data, static_cast<DWORD>(size), &n, nullptr)) return 0;  // the other end is gone
  return n;
}

detail::Channel detail::ChildSayChannel() { return ToChannel(HandleFromEnvironment("QUOR_TEST_CHILD_SAY")); }
detail::Channel detail::ChildHearChannel() { return ToChannel(HandleFromEnvironment("QUOR_TEST_CHILD_HEAR")); }

}  // namespace QuorTest
