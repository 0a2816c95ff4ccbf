/* Stand-in: string security descriptors (see windows.h). */
#ifndef QUOR_STANDIN_SDDL_H
#define QUOR_STANDIN_SDDL_H
#include <windows.h>
#ifdef __cplusplus
extern "C" {
#endif
#define SDDL_REVISION_1 1
/* By the Win32 contract the result is a single self-relative block that the caller frees with
   LocalFree, and StringSDRevision must be SDDL_REVISION_1. */
WINBASEAPI BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                           DWORD StringSDRevision,
                                                                           PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                           PULONG SecurityDescriptorSize);
#ifdef __cplusplus
}
#endif
#endif
