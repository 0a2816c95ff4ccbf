// Where the test environment is on Windows. The module finds its
// configuration file under the real common application data directory
// (C:\ProgramData), so the "drive" of a test process is the C: drive of the
// Wine prefix it runs in; the test runner gives parallel programs prefixes of
// their own.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <winternl.h>

#include <cstddef>
#include <cstdio>
#include <stdexcept>

#include "tests/support/TestEnvironmentOs.h"

namespace QuorTest::detail {

std::filesystem::path TestDrive() { return "C:\\"; }

void ReleaseTestDrive(const std::filesystem::path&, bool) {}  // the Wine prefix's own drive

namespace {

// What NtQuerySystemInformation writes: each process's record followed by
// its threads' records, the layout of 64-bit Windows (and of Wine).
static_assert(sizeof(SYSTEM_PROCESS_INFORMATION) == 0x100 && sizeof(SYSTEM_THREAD_INFORMATION) == 0x50);

constexpr size_t kMaxThreads = 1024;

using QuerySystemInformation = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);

// Suspends every other thread of this process and returns once each has
// stopped (GetThreadContext waits for that). Wine suspends a thread only
// outside its own critical sections, so a thread parked here holds none of
// Wine's locks, which a thread that TerminateProcess kills may otherwise do:
// gdb on hung test programs showed the main thread inside
// NtTerminateProcess, running an asynchronous socket receive that a killed
// thread had left (a libzmq thread's), blocked for good on Wine's
// virtual-memory mutex, whose owner was one of the killed threads.
//
// Nothing here uses a heap after the first thread is parked: that thread may
// hold a heap's lock. The thread list goes into a static buffer; threads that
// start meanwhile are found by the next pass.
void ParkOtherThreads() {
  alignas(16) static unsigned char buffer[1 << 20];
  static DWORD parked[kMaxThreads];
  size_t parkedCount = 0;
  const DWORD self = GetCurrentThreadId();
  const ULONG_PTR process = GetCurrentProcessId();
  const auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return;
  for (bool foundNew = true; foundNew && parkedCount < kMaxThreads;) {
    foundNew = false;
    if (!NT_SUCCESS(query(SystemProcessInformation, buffer, sizeof buffer, nullptr))) return;
    const unsigned char* entry = buffer;
    for (;;) {
      const auto* info = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(entry);
      if (reinterpret_cast<ULONG_PTR>(info->UniqueProcessId) == process) {
        const auto* threads = reinterpret_cast<const SYSTEM_THREAD_INFORMATION*>(entry + sizeof *info);
        for (ULONG i = 0; i < info->NumberOfThreads && parkedCount < kMaxThreads; ++i) {
          const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(threads[i].ClientId.UniqueThread));
          bool known = id == self;
          for (size_t k = 0; k < parkedCount && !known; ++k) known = parked[k] == id;
          if (known) continue;
          parked[parkedCount++] = id;
          foundNew = true;
          HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, id);
          if (!thread) continue;  // it ended meanwhile
          if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
            alignas(16) CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            GetThreadContext(thread, &context);
          }
          CloseHandle(thread);
        }
        break;
      }
      if (info->NextEntryOffset == 0) break;
      entry += info->NextEntryOffset;
    }
  }
}

}  // namespace

void EndTestProcess(int status) {
  std::fflush(nullptr);
  ParkOtherThreads();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
}

std::filesystem::path ProgramDataDir(const std::filesystem::path&) {
  PWSTR path = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path) != S_OK) {
    CoTaskMemFree(path);
    throw std::runtime_error("SHGetKnownFolderPath(FOLDERID_ProgramData) failed");
  }
  std::filesystem::path result(path);
  CoTaskMemFree(path);
  return result;
}

// QUOR_BUILD_DIR, which CTest sets, is a path of the build machine, not of
// the Windows process.
std::optional<std::filesystem::path> BuildDirFromRunner() { return std::nullopt; }

}  // namespace QuorTest::detail
