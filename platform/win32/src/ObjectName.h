// Names of named objects, from the wide and the 8-bit calls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace QuorWin32 {

// The UTF-8 name, or nullopt for an unnamed object (null or empty). Names are
// case-sensitive; there is one machine-wide namespace in which "Global\" is
// part of the name and "Local\" is dropped ("Local\X" is "X", as in one
// session on Windows). A further backslash fails with ERROR_PATH_NOT_FOUND.
// 8-bit names are taken as UTF-8. Longer than MAX_PATH characters:
// ERROR_FILENAME_EXCED_RANGE.
std::optional<std::string> ObjectName(LPCWSTR name);
std::optional<std::string> ObjectName(LPCSTR name);

}  // namespace QuorWin32
