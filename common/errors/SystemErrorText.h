// Texts of Win32 error codes and HRESULT values.
#pragma once

#include <windows.h>

#include <string>

namespace Quor {

// The decimal code, a space and the system's message on one line (carriage
// returns and line feeds removed); the empty string for 0; "Uknown Error" if
// the text cannot be built. Never throws.
std::string SystemErrorText(DWORD code) noexcept;

// "HResult(Success, <hr>)" for success codes; "HResult(<system text>)" for a
// FACILITY_WIN32 failure; otherwise "HResult(<bits 31..27> <facility>
// <code>)", so E_FAIL is "HResult(10000 0 16389)". Never throws.
std::string HResultToString(HRESULT hr) noexcept;

}  // namespace Quor
