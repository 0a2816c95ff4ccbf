// Names the calling thread for debuggers and tools.
#pragma once

#include <string>

namespace Quor {
// Never throws. Linux keeps only the first 15 bytes of a thread's name.
// Windows: the thread description where the system has the call (looked up
// at run time), and the debuggers' naming exception while one is attached.
void SetThreadName(const std::string& name) noexcept;
}  // namespace Quor
