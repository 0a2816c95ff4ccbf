// Whether a tracing library file may be loaded into this process.
//
// The library's path comes from the machine-wide configuration file, which
// every local user may edit, and the library is loaded into every process
// that uses this module. So the file itself must be one that only this user
// or the administrator could have written: owned by one of them and not
// writable by anyone else.
#pragma once

#include <string>

#include "common/platform/Optional.h"

namespace Quor {

// Why the library at `path` must not be loaded, or nothing when it may be.
// A path that names no file passes: there is nothing to load, and the loader
// reports that itself. Throws only when out of memory.
Optional<std::string> TraceLibraryTrustProblem(const std::string& path);

}  // namespace Quor
