// A second real process on Windows: the test program started again with
// CreateProcessW to run one registered child body. The line channels are two
// anonymous pipes whose child ends the child inherits; it finds them by the
// handle values in QUOR_TEST_CHILD_SAY and QUOR_TEST_CHILD_HEAR (Windows
// keeps handle values within 32 bits, so they travel as numbers, and fit the
// header's int fields). The process handle of each child is kept in a table
// here: the shared header has no field for it.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace QuorTest {

namespace {

constexpr char kArgSeparator = '\x1f';

std::map<std::string, ChildBody>& Registry() {
  static std::map<std::string, ChildBody> registry;
  return registry;
}

// Process handles of the children that are not reaped yet.
std::mutex gProcessesMutex;
std::map<const ChildProcess*, HANDLE> gProcesses;

HANDLE ProcessOf(const ChildProcess* child) {
  std::lock_guard<std::mutex> lock(gProcessesMutex);
  auto it = gProcesses.find(child);
  return it == gProcesses.end() ? nullptr : it->second;
}

void ForgetProcess(const ChildProcess* child) {
  std::lock_guard<std::mutex> lock(gProcessesMutex);
  auto it = gProcesses.find(child);
  if (it == gProcesses.end()) return;
  CloseHandle(it->second);
  gProcesses.erase(it);
}

HANDLE ToHandle(int value) { return LongToHandle(value); }
int FromHandle(HANDLE handle) { return static_cast<int>(HandleToLong(handle)); }

HANDLE HandleFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? ToHandle(std::atoi(value)) : INVALID_HANDLE_VALUE;
}

// Anonymous pipes have no overlapped reads: wait by peeking.
std::optional<std::string> ReadLine(HANDLE pipe, std::string& buffer, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto newline = buffer.find('\n'); newline != std::string::npos) {
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      return line;
    }
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return std::nullopt;  // closed
    if (available == 0) {
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    char chunk[256];
    DWORD n = 0;
    if (!ReadFile(pipe, chunk, available < sizeof chunk ? available : DWORD{sizeof chunk}, &n, nullptr) || n == 0)
      return std::nullopt;
    buffer.append(chunk, n);
  }
}

void WriteLine(HANDLE pipe, const std::string& line) {
  const std::string text = line + "\n";
  const char* p = text.data();
  DWORD left = static_cast<DWORD>(text.size());
  while (left > 0) {
    DWORD n = 0;
    if (!WriteFile(pipe, p, left, &n, nullptr) || n == 0) return;  // the other end is gone
    p += n;
    left -= n;
  }
}

std::wstring Widen(const std::string& text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::wstring ThisProgram() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) throw std::runtime_error("ChildProcess: unable to find the test program");
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// This process's environment without any QUOR_TEST_CHILD variable, plus
// `extra`, as a block for CreateProcessW.
std::wstring ChildEnvironment(const std::vector<std::wstring>& extra) {
  std::wstring block;
  LPWCH strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry && *entry; entry += wcslen(entry) + 1) {
    if (wcsncmp(entry, L"QUOR_TEST_CHILD", 15) == 0) continue;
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

// Runs the child body named in QUOR_TEST_CHILD before the first test and
// ends the process with its result, so no test runs in a child.
class ChildDispatch : public testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv("QUOR_TEST_CHILD");
    if (!name || !*name) return;
    std::vector<std::string> args;
    if (const char* packed = std::getenv("QUOR_TEST_CHILD_ARGS"); packed && *packed) {
      std::string all = packed;
      for (size_t start = 0;;) {
        size_t sep = all.find(kArgSeparator, start);
        args.push_back(all.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) break;
        start = sep + 1;
      }
    }
    int code = 2;
    auto it = Registry().find(name);
    if (it == Registry().end()) {
      std::fprintf(stderr, "child process: no child body named %s\n", name);
    } else {
      try {
        code = it->second(args);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child process %s: %s\n", name, e.what());
        code = 3;
      } catch (...) {
        std::fprintf(stderr, "child process %s: unknown exception\n", name);
        code = 3;
      }
    }
    std::fflush(nullptr);
    std::exit(code);
  }
};

}  // namespace

bool RegisterChild(const char* name, ChildBody body) {
  static const bool dispatchAdded = (testing::AddGlobalTestEnvironment(new ChildDispatch), true);
  (void)dispatchAdded;
  Registry()[name] = body;
  return true;
}

// Children are started from one thread at a time: a handle made inheritable
// for one child would be inherited by another started meanwhile.
ChildProcess::ChildProcess(const std::string& name, const std::vector<std::string>& args) {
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

  std::string packed;
  for (size_t i = 0; i < args.size(); ++i) packed += (i ? std::string(1, kArgSeparator) : "") + args[i];
  std::wstring environment = ChildEnvironment({
      L"QUOR_TEST_CHILD=" + Widen(name),
      L"QUOR_TEST_CHILD_ARGS=" + Widen(packed),
      L"QUOR_TEST_CHILD_SAY=" + std::to_wstring(FromHandle(up[1])),
      L"QUOR_TEST_CHILD_HEAR=" + std::to_wstring(FromHandle(down[0])),
  });
  const std::wstring program = ThisProgram();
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
  fromChild_ = FromHandle(up[0]);
  toChild_ = FromHandle(down[1]);
  if (!started) {
    CloseHandle(up[0]);
    CloseHandle(down[1]);
    throw std::runtime_error("ChildProcess: CreateProcessW failed: " + std::to_string(startError));
  }
  CloseHandle(process.hThread);
  pid_ = static_cast<pid_t>(process.dwProcessId);
  std::lock_guard<std::mutex> lock(gProcessesMutex);
  gProcesses[this] = process.hProcess;
}

ChildProcess::~ChildProcess() {
  if (HANDLE process = ProcessOf(this)) {
    if (!reaped_) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, INFINITE);
    }
    ForgetProcess(this);
  }
  CloseHandle(ToHandle(fromChild_));
  CloseHandle(ToHandle(toChild_));
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  return ReadLine(ToHandle(fromChild_), buffer_, timeout);
}

void ChildProcess::writeLine(const std::string& line) { WriteLine(ToHandle(toChild_), line); }

int ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  HANDLE process = ProcessOf(this);
  if (!process) return -1;
  if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    status_ = -1;
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    status_ = static_cast<int>(code);
  }
  reaped_ = true;
  ForgetProcess(this);
  return status_;
}

void ChildSay(const std::string& line) { WriteLine(HandleFromEnvironment("QUOR_TEST_CHILD_SAY"), line); }

std::optional<std::string> ChildHear(std::chrono::milliseconds timeout) {
  static std::string buffer;
  return ReadLine(HandleFromEnvironment("QUOR_TEST_CHILD_HEAR"), buffer, timeout);
}

}  // namespace QuorTest
