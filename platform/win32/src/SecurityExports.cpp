// Security descriptors: the absolute form callers build and the string form.
#include <sddl.h>
#include <windows.h>

#include <cstring>

#include "AllocationRegistry.h"
#include "SddlParser.h"
#include "Win32Error.h"
#include "WideText.h"

using namespace QuorWin32;

extern "C" {

WINBASEAPI BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!pSecurityDescriptor) Fail(ERROR_INVALID_PARAMETER);
    if (dwRevision != SECURITY_DESCRIPTOR_REVISION) Fail(ERROR_UNKNOWN_REVISION);
    SECURITY_DESCRIPTOR descriptor{};
    descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    std::memcpy(pSecurityDescriptor, &descriptor, sizeof descriptor);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                                 PACL pDacl, BOOL bDaclDefaulted) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!pSecurityDescriptor) Fail(ERROR_INVALID_PARAMETER);
    auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
    if (descriptor->Revision != SECURITY_DESCRIPTOR_REVISION) Fail(ERROR_UNKNOWN_REVISION);
    // Only the absolute form holds pointers that can be replaced.
    if (descriptor->Control & SE_SELF_RELATIVE) Fail(ERROR_INVALID_SECURITY_DESCR);
    descriptor->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    if (bDaclPresent) {
      descriptor->Control |= SE_DACL_PRESENT;
      if (bDaclDefaulted) descriptor->Control |= SE_DACL_DEFAULTED;
      descriptor->Dacl = pDacl;  // null: a null DACL, which allows everything
    } else {
      descriptor->Dacl = nullptr;
    }
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                           DWORD StringSDRevision,
                                                                           PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                           PULONG SecurityDescriptorSize) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!StringSecurityDescriptor || !SecurityDescriptor) Fail(ERROR_INVALID_PARAMETER);
    if (StringSDRevision != SDDL_REVISION_1) Fail(ERROR_UNKNOWN_REVISION);
    auto text = ToUtf8(std::basic_string_view<WCHAR>(StringSecurityDescriptor, WideLength(StringSecurityDescriptor)));
    if (!text) Fail(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> bytes = ParseSddl(*text);
    // The caller releases the descriptor with LocalFree.
    void* block = AllocationRegistry::local().allocate(bytes.size(), false);
    std::memcpy(block, bytes.data(), bytes.size());
    *SecurityDescriptor = block;
    if (SecurityDescriptorSize) *SecurityDescriptorSize = static_cast<ULONG>(bytes.size());
    return TRUE;
  });
}

}  // extern "C"
