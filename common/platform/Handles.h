// Closing Win32 handles from destructors.
#pragma once

#include <windows.h>

namespace Quor {

// Takes the handle out of the variable (leaving null) and closes it; a null
// handle is skipped. A failing CloseHandle is logged at level Error, never
// thrown, so handle owners can call this from their destructors.
void CloseHandleChecked(HANDLE& handle) noexcept;

}  // namespace Quor
