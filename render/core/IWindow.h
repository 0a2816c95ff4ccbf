// The window a backend may own. Backends of this module are made without a
// window (the null window); the window layer implements this interface for
// an OpenGL backend that makes a context of its own.
#pragma once

namespace Quor {

class IWindow {
 public:
  virtual ~IWindow() = default;
};

}  // namespace Quor
