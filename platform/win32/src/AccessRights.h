// The access rights of event and section handles, generic rights mapped.
#pragma once

#include <windows.h>

namespace QuorWin32 {

// Section (file mapping) rights; the FILE_MAP_* values are these bits.
inline constexpr DWORD kSectionQuery = 0x0001;
inline constexpr DWORD kSectionMapWrite = 0x0002;
inline constexpr DWORD kSectionMapRead = 0x0004;
inline constexpr DWORD kSectionMapExecute = 0x0008;
inline constexpr DWORD kSectionAllAccess = 0x000F001F;
// Event rights.
inline constexpr DWORD kEventQueryState = 0x0001;

// The specific and standard rights that `desired` asks for: GENERIC_READ,
// GENERIC_WRITE, GENERIC_EXECUTE and GENERIC_ALL become the object type's
// rights (its generic mapping), MAXIMUM_ALLOWED all of them (the caller then
// narrows to what the object permits). Nothing asked, or a bit that is no
// right of the type: ERROR_INVALID_PARAMETER.
DWORD EventAccess(DWORD desired);
DWORD SectionAccess(DWORD desired);

}  // namespace QuorWin32
