/* Stand-in: known folder identifiers (see windows.h). */
#ifndef QUOR_STANDIN_KNOWNFOLDERS_H
#define QUOR_STANDIN_KNOWNFOLDERS_H
#include <windows.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef GUID KNOWNFOLDERID;
#ifdef __cplusplus
/* C++ callers name the identifier itself while C callers pass its address; both forms arrive as a
   pointer. */
#define REFKNOWNFOLDERID const KNOWNFOLDERID&
#else
#define REFKNOWNFOLDERID const KNOWNFOLDERID*
#endif
WINBASEAPI extern const KNOWNFOLDERID FOLDERID_ProgramData;
#ifdef __cplusplus
}
#endif
#endif
