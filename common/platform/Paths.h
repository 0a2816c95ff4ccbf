// The host executable's path and the common application data directory.
#pragma once

#include <string>

namespace Quor {

// The native directory separator, used to join names to the directories below.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The host executable (the process image, not this module) as UTF-8: its
// canonical full path, or with fullPath false its directory with the trailing
// separator. Computed once; a failure yields "exepatherror/exepath".
std::string ExePath(bool fullPath);

// The ProgramData known folder followed by "QUOR" and a separator; with
// create, the directory and its parents are made when missing (the QUOR
// directory itself with full access for everyone).
std::string CommonAppDataDir(bool create);

void CreateDirectories(const std::string& path);
void CreateDirectory(const std::string& path);

}  // namespace Quor
