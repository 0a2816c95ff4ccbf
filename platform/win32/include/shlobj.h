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
/* The block behind an HDROP: pFiles is the byte offset of the file names (a
 * list of NUL-terminated names ending with an empty one), UTF-16 when fWide.
 * Byte-packed, as on Windows (its size is the same). */
#pragma pack(push, 1)
typedef struct _DROPFILES {
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  BOOL fWide;
} DROPFILES, *LPDROPFILES;
#pragma pack(pop)
WINBASEAPI HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath);
#ifdef __cplusplus
}
#endif
#endif
