// Keeps the plug-in mapped until the process ends.
#pragma once

namespace Quor {

// The message library's I/O thread runs in this module's code for the life
// of the process, so a host that unloads the plug-in early must not unmap it
// under that thread. Linux: the library is linked with -z nodelete and this
// does nothing. Windows: the module pins itself. Never throws.
void PinThisModule() noexcept;

}  // namespace Quor
