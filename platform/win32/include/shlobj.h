/* Stand-in: shell folders (see windows.h). */
#ifndef QUOR_STANDIN_SHLOBJ_H
#define QUOR_STANDIN_SHLOBJ_H
#include <knownfolders.h>
#include <objbase.h>
#ifdef __cplusplus
extern "C" {
#endif
#define KF_FLAG_DEFAULT 0x00000000u
#define KF_FLAG_CREATE 0x00008000u
WINBASEAPI HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath);
#ifdef __cplusplus
}
#endif
#endif
