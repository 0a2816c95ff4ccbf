// The text of the exception being handled, whatever its type.
#pragma once

#include <string>

namespace Quor {

// Called inside a catch block; outside one it returns "no current exception".
// Never throws.
std::string CurrentExceptionText() noexcept;

}  // namespace Quor
