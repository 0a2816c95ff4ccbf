// The stand-in's C: drive and the translation of Win32 paths to POSIX paths.
#pragma once

#include <windows.h>

#include <string>

namespace QuorWin32 {

// The directory that is C:\ here: $QUOR_DRIVE_C, else
// ${XDG_DATA_HOME:-$HOME/.local/share}/quor/drive_c; absolute, no trailing
// slash. Read at every call, so a process that changes the variable sees it.
std::string DriveC();

// A Win32 or POSIX path (UTF-8) as a POSIX path:
//   "C:\a\b" or "c:/a/b"   -> DriveC() + "/a/b"
//   "\a\b" (drive-relative) -> DriveC() + "/a/b"
//   "\\?\C:\a"              -> as "C:\a"
//   "/tmp/x", "rel\x"       -> unchanged apart from backslashes becoming slashes
// Another drive letter or a UNC path fails the export with ERROR_PATH_NOT_FOUND;
// an empty path with ERROR_PATH_NOT_FOUND too.
std::string TranslatePath(const std::string& path);

// The same for a wide argument (ERROR_INVALID_NAME for invalid UTF-16,
// ERROR_INVALID_PARAMETER for null).
std::string TranslatePath(LPCWSTR path);

// True when the text ends with the suffix, ignoring ASCII case.
bool EndsWithNoCase(const std::string& text, const std::string& suffix);

}  // namespace QuorWin32
