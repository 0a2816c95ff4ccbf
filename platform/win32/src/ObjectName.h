// Names of named objects, from the wide and the 8-bit calls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace QuorWin32 {

// The UTF-8 name, or nullopt for an unnamed object (null or empty). Names are
// case-sensitive and the "Global\" or "Local\" prefix is part of the name:
// there is one machine-wide namespace. 8-bit names are taken as UTF-8.
// Longer than MAX_PATH characters: ERROR_FILENAME_EXCED_RANGE.
std::optional<std::string> ObjectName(LPCWSTR name);
std::optional<std::string> ObjectName(LPCSTR name);

}  // namespace QuorWin32
