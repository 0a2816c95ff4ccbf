// The English texts of the error codes this layer produces.
#pragma once

#include <windows.h>

namespace QuorWin32 {

// The text for a code, or nullptr for a code this layer never sets.
const char* MessageText(DWORD code) noexcept;

}  // namespace QuorWin32
