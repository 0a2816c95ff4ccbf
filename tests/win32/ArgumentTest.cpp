// Bad arguments and handles: every function fails cleanly with the Win32 code.
#include <gtest/gtest.h>
#include <sddl.h>
#include <shlobj.h>
#include <windows.h>

#include <functional>

#include "tests/win32/Win32TestSupport.h"

using Win32Test::W;

namespace {

// One row of the table. Each lambda turns its API's own failure value (FALSE, null, WAIT_FAILED,
// INVALID_HANDLE_VALUE, INVALID_FILE_SIZE or 0) into true, so one loop can judge them alike.
struct BadCall {
  const char* what;
  std::function<bool()> fails;  // true when the call reported failure
  DWORD error;
};

// A handle that was valid and is closed now, and one that never was.
HANDLE ClosedEvent() {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(event);
  return event;
}
const HANDLE kMadeUp = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7ff0));

// The lambdas capture the locals by reference, so the table has to run inside this function, while
// those locals live and the mapping is still open.
TEST(Win32Arguments, BadArgumentsFailWithTheirWin32Codes) {
  const HANDLE closed = ClosedEvent();
  // An open handle of the wrong kind for the event, wait, file and service rows. It is also the
  // target of the view rows, where its 4096 bytes matter: asking for 8192 must fail.
  HANDLE unnamed = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(unnamed, nullptr);
  // A length of 8 is below the size of the structure with 32-bit or 64-bit pointers. The
  // descriptor is null, so the length is the only thing wrong.
  SECURITY_ATTRIBUTES shortAttributes{8, nullptr, FALSE};
  SECURITY_DESCRIPTOR descriptor{};
  // Any revision but SECURITY_DESCRIPTOR_REVISION will do. The attributes around it have the right
  // length, so the call gets as far as looking at the descriptor.
  descriptor.Revision = 7;
  SECURITY_ATTRIBUTES badRevision{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
  // The count and the byte are valid outputs, which leaves the handle as the only bad argument in
  // the read and write rows. The byte's address also serves as one that is no mapped view.
  DWORD count = 0;
  char byte = 0;
  SERVICE_STATUS status;
  // Nothing in this test creates an object of this name. The row that passes it to
  // CreateFileMappingW must fail for its zero size.
  const auto missing = W(Win32Test::UniqueName("missing"));
  // A well-formed string, so that the null output pointer alone causes the failure.
  const auto sddl = W("D:(A;;FA;;;WD)");

  // Where a row has two faults, its code also fixes which check comes first: OpenEventW with no
  // access names a missing event and still expects ERROR_INVALID_PARAMETER, not
  // ERROR_FILE_NOT_FOUND. The unaligned row uses offset 100, which is no multiple of the 64 KiB
  // allocation granularity.
  const BadCall table[] = {
      {"CloseHandle(closed)", [&] { return !CloseHandle(closed); }, ERROR_INVALID_HANDLE},
      {"CloseHandle(null)", [&] { return !CloseHandle(nullptr); }, ERROR_INVALID_HANDLE},
      {"CloseHandle(INVALID_HANDLE_VALUE)", [&] { return !CloseHandle(INVALID_HANDLE_VALUE); }, ERROR_INVALID_HANDLE},
      {"CloseHandle(made up)", [&] { return !CloseHandle(kMadeUp); }, ERROR_INVALID_HANDLE},
      {"SetEvent(closed)", [&] { return !SetEvent(closed); }, ERROR_INVALID_HANDLE},
      {"ResetEvent(made up)", [&] { return !ResetEvent(kMadeUp); }, ERROR_INVALID_HANDLE},
      {"SetEvent(mapping)", [&] { return !SetEvent(unnamed); }, ERROR_INVALID_HANDLE},
      {"Wait(closed)", [&] { return WaitForSingleObject(closed, 0) == WAIT_FAILED; }, ERROR_INVALID_HANDLE},
      {"Wait(mapping)", [&] { return WaitForSingleObject(unnamed, 0) == WAIT_FAILED; }, ERROR_INVALID_HANDLE},
      {"OpenEventW(null name)", [&] { return !OpenEventW(EVENT_ALL_ACCESS, FALSE, nullptr); }, ERROR_INVALID_PARAMETER},
      {"OpenEventW(no access)", [&] { return !OpenEventW(0, FALSE, missing.c_str()); }, ERROR_INVALID_PARAMETER},
      {"OpenEventW(missing)", [&] { return !OpenEventW(EVENT_ALL_ACCESS, FALSE, missing.c_str()); },
       ERROR_FILE_NOT_FOUND},
      {"CreateEventW(short attributes)", [&] { return !CreateEventW(&shortAttributes, FALSE, FALSE, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"CreateEventW(bad descriptor)", [&] { return !CreateEventW(&badRevision, FALSE, FALSE, nullptr); },
       ERROR_INVALID_SECURITY_DESCR},
      {"OpenFileMappingA(null name)", [&] { return !OpenFileMappingA(FILE_MAP_READ, FALSE, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"OpenFileMappingA(no section right)", [&] { return !OpenFileMappingA(0x100u, FALSE, "x"); },
       ERROR_INVALID_PARAMETER},
      {"OpenFileMappingW(missing)", [&] { return !OpenFileMappingW(FILE_MAP_READ, FALSE, missing.c_str()); },
       ERROR_FILE_NOT_FOUND},
      {"CreateFileMappingW(no size)",
       [&] { return !CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, missing.c_str()); },
       ERROR_INVALID_PARAMETER},
      {"CreateFileMappingW(bad protection)",
       [&] { return !CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, 0x1234, 0, 64, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"CreateFileMappingW(closed file)", [&] { return !CreateFileMappingW(closed, nullptr, PAGE_READONLY, 0, 0, nullptr); },
       ERROR_INVALID_HANDLE},
      {"MapViewOfFile(closed)", [&] { return !MapViewOfFile(closed, FILE_MAP_READ, 0, 0, 0); }, ERROR_INVALID_HANDLE},
      {"MapViewOfFile(no access)", [&] { return !MapViewOfFile(unnamed, 0, 0, 0, 0); }, ERROR_INVALID_PARAMETER},
      {"MapViewOfFile(unaligned)", [&] { return !MapViewOfFile(unnamed, FILE_MAP_READ, 0, 100, 0); },
       ERROR_MAPPED_ALIGNMENT},
      {"MapViewOfFile(too large)", [&] { return !MapViewOfFile(unnamed, FILE_MAP_READ, 0, 0, 8192); },
       ERROR_ACCESS_DENIED},
      {"UnmapViewOfFile(not a view)", [&] { return !UnmapViewOfFile(&byte); }, ERROR_INVALID_ADDRESS},
      {"UnmapViewOfFile(null)", [&] { return !UnmapViewOfFile(nullptr); }, ERROR_INVALID_ADDRESS},
      {"CreateFileW(null)",
       [&] { return CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) == INVALID_HANDLE_VALUE; },
       ERROR_INVALID_PARAMETER},
      {"CreateFileW(bad disposition)",
       [&] { return CreateFileW(W("C:\\x").c_str(), GENERIC_READ, 0, nullptr, 9, 0, nullptr) == INVALID_HANDLE_VALUE; },
       ERROR_INVALID_PARAMETER},
      {"CreateFileW(other drive)",
       [&] {
         // The path is well formed, so an absent drive counts as a path not found and not as a bad
         // parameter.
         return CreateFileW(W("D:\\x").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) ==
                INVALID_HANDLE_VALUE;
       },
       ERROR_PATH_NOT_FOUND},
      {"ReadFile(closed)", [&] { return !ReadFile(closed, &byte, 1, &count, nullptr); }, ERROR_INVALID_HANDLE},
      {"ReadFile(mapping)", [&] { return !ReadFile(unnamed, &byte, 1, &count, nullptr); }, ERROR_INVALID_HANDLE},
      {"WriteFile(made up)", [&] { return !WriteFile(kMadeUp, &byte, 1, &count, nullptr); }, ERROR_INVALID_HANDLE},
      {"GetFileSize(closed)", [&] { return GetFileSize(closed, nullptr) == INVALID_FILE_SIZE; }, ERROR_INVALID_HANDLE},
      {"CreateDirectoryW(null)", [&] { return !CreateDirectoryW(nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
      {"InitializeSecurityDescriptor(null)", [&] { return !InitializeSecurityDescriptor(nullptr, 1); },
       ERROR_INVALID_PARAMETER},
      {"SetSecurityDescriptorDacl(null)", [&] { return !SetSecurityDescriptorDacl(nullptr, TRUE, nullptr, FALSE); },
       ERROR_INVALID_PARAMETER},
      {"ConvertString...(null out)",
       [&] { return !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), 1, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"GetProcAddress(made up)", [&] { return !GetProcAddress(reinterpret_cast<HMODULE>(kMadeUp), "x"); },
       ERROR_INVALID_HANDLE},
      {"LoadLibraryW(null)", [&] { return !LoadLibraryW(nullptr); }, ERROR_INVALID_PARAMETER},
      {"FreeLibrary(made up)", [&] { return !FreeLibrary(reinterpret_cast<HMODULE>(kMadeUp)); }, ERROR_INVALID_HANDLE},
      {"GetModuleFileNameW(null buffer)", [&] { return GetModuleFileNameW(nullptr, nullptr, 10) == 0; },
       ERROR_INVALID_PARAMETER},
      {"QueryPerformanceCounter(null)", [&] { return !QueryPerformanceCounter(nullptr); }, ERROR_INVALID_PARAMETER},
      {"OpenServiceW(closed manager)",
       [&] { return !OpenServiceW(reinterpret_cast<SC_HANDLE>(closed), W("x").c_str(), SERVICE_START); },
       ERROR_INVALID_HANDLE},
      {"QueryServiceStatus(made up)",
       [&] { return !QueryServiceStatus(reinterpret_cast<SC_HANDLE>(kMadeUp), &status); }, ERROR_INVALID_HANDLE},
      {"CloseServiceHandle(kernel handle)",
       [&] { return !CloseServiceHandle(reinterpret_cast<SC_HANDLE>(unnamed)); }, ERROR_INVALID_HANDLE},
      {"CloseHandle(service manager)",
       [&] {
         // A service manager handle is live but belongs to CloseServiceHandle, so CloseHandle has
         // to refuse it. This is the reverse of the row above, which hands a kernel handle to
         // CloseServiceHandle.
         SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
         bool refused = !CloseHandle(reinterpret_cast<HANDLE>(manager));
         // Saved before the clean-up, because CloseServiceHandle may change the last error; it is
         // put back for the loop to read.
         DWORD error = GetLastError();
         // The refused CloseHandle leaves the manager open, so it still has to be released here.
         CloseServiceHandle(manager);
         SetLastError(error);
         return refused;
       },
       ERROR_INVALID_HANDLE},
  };
  for (const auto& call : table) {
    // A marker no row expects. Without it, a call that failed but set no error would pass on the
    // code left by the row before, as many neighbours expect ERROR_INVALID_HANDLE.
    SetLastError(0xDEAD);
    // EXPECT and not ASSERT, so one bad row does not hide the rest.
    EXPECT_TRUE(call.fails()) << call.what;
    EXPECT_EQ(GetLastError(), call.error) << call.what;
  }
  // Kept out of the table because it returns its error as an HRESULT and does not report through
  // GetLastError.
  EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, nullptr), E_INVALIDARG);
  // Success here also shows that none of the refused calls closed the mapping, CloseServiceHandle
  // included.
  EXPECT_TRUE(CloseHandle(unnamed));
}

}  // namespace
