// A small subset of the security descriptor string language.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace QuorWin32 {

// Parses "O:sid", "G:sid" and "D:flags(ace)(ace)..." (D:NO_ACCESS_CONTROL for a
// null DACL) into a self-relative descriptor in its binary Win32 layout.
// ACEs are "(type;flags;rights;;;sid)" with type A or D, flags from OI CI NP
// IO ID, rights as FA FR FW FX GA GR GW GX (concatenated) or a 0x number, and
// the SID as an alias (WD BA BU SY AU CO OW LS NS IU AN) or "S-1-...".
// A malformed ACE fails with ERROR_INVALID_ACL, anything else malformed with
// ERROR_INVALID_PARAMETER.
std::vector<BYTE> ParseSddl(const std::string& text);

}  // namespace QuorWin32
