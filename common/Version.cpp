#include "common/Version.h"

namespace Quor {
const char* LibraryVersionText() { return "0.17.0"; }
}  // namespace Quor
