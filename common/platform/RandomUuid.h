// Random identifier strings.
#pragma once

#include <string>

namespace Quor {

// 36 characters: "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" with every x a random
// hexadecimal digit. No version or variant bits are set: the peers only need
// distinct names, not standard identifiers.
std::string RandomUuidString();

}  // namespace Quor
