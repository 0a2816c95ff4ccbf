// Names the calling thread for debuggers and tools.
#pragma once

#include <string>

namespace Quor {
// Never throws. Linux keeps only the first 15 bytes of a thread's name.
void SetThreadName(const std::string& name) noexcept;
}  // namespace Quor
