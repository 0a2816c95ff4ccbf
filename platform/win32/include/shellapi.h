/* Stand-in: files dropped on a window (see windows.h). Not included by
 * windows.h, as on Windows with WIN32_LEAN_AND_MEAN. */
#ifndef QUOR_STANDIN_SHELLAPI_H
#define QUOR_STANDIN_SHELLAPI_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HDROP__* HDROP;

WINBASEAPI UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
WINBASEAPI void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept);
WINBASEAPI void WINAPI DragFinish(HDROP hDrop);

#ifdef __cplusplus
}
#endif

#endif
