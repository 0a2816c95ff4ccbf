#include "common/platform/ThreadName.h"

#if defined(_WIN32)
#include <windows.h>

#include "common/platform/Text.h"
#else
#include <pthread.h>
#endif

namespace Quor {

#if defined(_WIN32)
namespace {

// SetThreadDescription exists from Windows 10 1607 on; imported directly it
// would keep the DLL from loading (error 127) on older builds, so it is
// looked up when first needed.
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);

SetDescription FindSetThreadDescription() noexcept {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  FARPROC found = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
  // Through void(*)(), the one function type every other converts to without a warning.
  return reinterpret_cast<SetDescription>(reinterpret_cast<void (*)()>(found));
}

// The record of the debuggers' thread-naming convention, raised as the
// exception 0x406D1388: type 0x1000, the name, the thread (-1: the caller),
// flags 0.
constexpr DWORD kNameThreadException = 0x406D1388;
struct ThreadNameRecord {
  DWORD type;
  LPCSTR name;
  DWORD threadId;
  DWORD flags;
};

LONG CALLBACK SwallowThreadName(EXCEPTION_POINTERS* info) {
  return info->ExceptionRecord->ExceptionCode == kNameThreadException ? EXCEPTION_CONTINUE_EXECUTION
                                                                       : EXCEPTION_CONTINUE_SEARCH;
}

// A debugger that follows the convention takes the exception on its first
// chance and continues; one that does not passes it on to the vectored
// handler, which swallows it, so it never reaches the host's handlers.
void RaiseThreadName(const std::string& name) noexcept {
  PVOID handler = AddVectoredExceptionHandler(1, SwallowThreadName);
  if (!handler) return;
  const ThreadNameRecord record{0x1000, name.c_str(), static_cast<DWORD>(-1), 0};
  RaiseException(kNameThreadException, 0, sizeof(record) / sizeof(ULONG_PTR),
                 reinterpret_cast<const ULONG_PTR*>(&record));
  RemoveVectoredExceptionHandler(handler);
}

}  // namespace

void SetThreadName(const std::string& name) noexcept {
  try {
    static const SetDescription setDescription = FindSetThreadDescription();
    if (setDescription) setDescription(GetCurrentThread(), Utf8ToWide(name).c_str());
    if (IsDebuggerPresent()) RaiseThreadName(name);
  } catch (...) {
    // A name is a debugging aid; a name that does not convert is dropped.
  }
}
#else
void SetThreadName(const std::string& name) noexcept {
  // The kernel keeps 15 bytes and a terminator; cut at a character boundary
  // so that tools never show half a UTF-8 sequence.
  size_t length = name.size() < 15 ? name.size() : 15;
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  char buffer[16] = {};
  name.copy(buffer, length);
  pthread_setname_np(pthread_self(), buffer);
}
#endif

}  // namespace Quor
