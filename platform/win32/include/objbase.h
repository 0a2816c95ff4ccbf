/* Stand-in: the COM task allocator (see windows.h). */
#ifndef QUOR_STANDIN_OBJBASE_H
#define QUOR_STANDIN_OBJBASE_H
#include <windows.h>
#ifdef __cplusplus
extern "C" {
#endif
WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv);
#ifdef __cplusplus
}
#endif
#endif
