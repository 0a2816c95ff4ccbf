// How the creating process will use a render texture that it shares; None
// means the texture is not shared.
#pragma once

#include <cstdint>
#include <string>

namespace Quor {

enum class SharedTextureAccess : int32_t { None = 0, Read = 1, Write = 2, ReadWrite = 3 };

// "Quor::SharedTextureAccess::Write"; unknown values "Quor::SharedTextureAccess(4)".
std::string ToString(SharedTextureAccess value);

}  // namespace Quor
