// The host executable's path and the common application data directory.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The Windows headers map CreateDirectory to CreateDirectoryW; the module's
// own CreateDirectory below must keep its name. Module code calls the Win32
// function by its W name.
#ifdef CreateDirectory
#undef CreateDirectory
#endif

namespace Quor {

// The native directory separator, used to join names to the directories below.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// dir + a separator (unless dir is empty or already ends with one) + name.
std::string JoinPath(std::string_view dir, std::string_view name);

// The host executable (the process image, not this module) as UTF-8: its
// canonical full path, or with fullPath false its directory with the trailing
// separator. Computed once; a failure yields "exepatherror/exepath".
std::string ExePath(bool fullPath);

// The directory part of a path, trailing separator included: the text up to
// and including the last "\" or "/" at index 1 or later. A path without such a
// separator is returned unchanged.
std::string DirectoryPart(const std::string& path);

// The ProgramData known folder followed by "QUOR" and a separator; with
// create, the directory and its parents are made when missing (the QUOR
// directory itself with full access for everyone).
std::string CommonAppDataDir(bool create);

// Makes the directory and any missing parents; an existing path is left alone.
void CreateDirectories(const std::string& path);
// Makes one directory: the common application data directory with a DACL
// that gives everyone full access (every user's processes share its files),
// anything else with the default rights. An existing directory is no error.
void CreateDirectory(const std::string& path);

}  // namespace Quor
