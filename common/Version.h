// The library version, as the log client announces it ("0.17.0"). The
// numbers are the client version the protocols carry, defined with them.
#pragma once

#include "ipc/contracts/Versions.h"

namespace Quor {
const char* LibraryVersionText();
}  // namespace Quor
