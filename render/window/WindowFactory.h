// Making a window for a backend.
#pragma once

#include <memory>

#include "render/core/IWindow.h"
#include "render/window/WindowDescriptor.h"

namespace Quor {

// A Win32Window; when it cannot be made, "Unable to create window: " + the
// reason is logged and a NullWindow is returned. Never null, never throws
// for a window that cannot be made.
std::unique_ptr<IWindow> createWindow(const WindowDescriptor& descriptor);

}  // namespace Quor
