// The Windows type sizes that the module's shared records and calls rely on.
#include <knownfolders.h>
#include <windows.h>

#include <cstddef>

// These checks run at compile time, so a type of another width stops the build. LONG and ULONG
// must stay at 4 bytes even where the compiler's own long has 8.
static_assert(sizeof(DWORD) == 4);
static_assert(sizeof(LONG) == 4);
static_assert(sizeof(ULONG) == 4);
static_assert(sizeof(HRESULT) == 4);
static_assert(sizeof(BOOL) == 4);
static_assert(sizeof(WCHAR) == 2);
static_assert(sizeof(WORD) == 2);
static_assert(sizeof(LONGLONG) == 8);
static_assert(sizeof(SIZE_T) == 8 && sizeof(ULONG_PTR) == 8 && sizeof(HANDLE) == 8);
// The 4-byte length is padded to 8 for the pointer, which ends at 16; the 4-byte BOOL and its tail
// padding give 24.
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);
static_assert(offsetof(SECURITY_ATTRIBUTES, lpSecurityDescriptor) == 8);
static_assert(offsetof(SECURITY_ATTRIBUTES, bInheritHandle) == 16);
// The absolute form holds four pointers, 8 + 4 * 8 = 40; the relative form holds four 32-bit
// offsets, 4 + 4 * 4 = 20.
static_assert(sizeof(SECURITY_DESCRIPTOR) == 40);
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20);
static_assert(sizeof(ACL) == 8 && sizeof(ACE_HEADER) == 4);
static_assert(sizeof(LARGE_INTEGER) == 8);
static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(LUID) == 8);
static_assert(sizeof(GUID) == 16);
static_assert(sizeof(SERVICE_STATUS) == 28);
static_assert(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) == static_cast<HRESULT>(0x80070002));
static_assert(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) == 0x400);
