#include "render/window/WindowFactory.h"

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "render/window/NullWindow.h"
#include "render/window/Win32Window.h"

namespace Quor {

std::unique_ptr<IWindow> createWindow(const WindowDescriptor& descriptor) {
  try {
    return std::make_unique<Win32Window>(descriptor);
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to create window: ") << CurrentExceptionText();
  }
  return std::make_unique<NullWindow>();
}

}  // namespace Quor
