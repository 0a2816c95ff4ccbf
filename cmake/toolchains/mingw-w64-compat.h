/* Declarations that the Windows 10 SDK has and Debian 12's mingw-w64
 * headers (version 10) lack, although their import libraries export the
 * functions. Force-included into the module's sources by the Windows build,
 * so that module code calls the real API by its real name. The types are
 * spelled out (HRESULT is a 32-bit long, HANDLE a pointer) so that this
 * header needs nothing of <windows.h>. */
#ifndef QUOR_MINGW_W64_COMPAT_H
#define QUOR_MINGW_W64_COMPAT_H

#include <_mingw.h>

/* SetThreadDescription is deliberately not declared: the module looks it up at
 * run time (common/platform/ThreadName.cpp), since an import of it keeps the
 * DLL from loading on Windows builds older than 10 1607. */
#if defined(__MINGW64_VERSION_MAJOR) && __MINGW64_VERSION_MAJOR <= 10
#ifdef __cplusplus
extern "C" {
#endif
__declspec(dllimport) long __stdcall GetThreadDescription(void* thread, wchar_t** description);
#ifdef __cplusplus
}
#endif
#endif

#endif
