// The one headless EGL display every context of the process lives on:
// Mesa's surfaceless platform, desktop OpenGL, no window system.
#pragma once

#define EGL_NO_X11
#include <EGL/egl.h>

namespace QuorGl {

class EglDisplay {
 public:
  // The display, made on first use; null when EGL could not start.
  static EglDisplay* instance() noexcept;

  EGLDisplay display() const noexcept { return display_; }
  EGLConfig config() const noexcept { return config_; }

  // An OpenGL 4.5 compatibility context; EGL_NO_CONTEXT on failure.
  EGLContext createContext() const noexcept;
  // A window's back buffer stand-in; EGL_NO_SURFACE on failure.
  EGLSurface createSurface(int width, int height) const noexcept;

  // Binds `context` (and `surface`, which may be EGL_NO_SURFACE) to the
  // calling thread, or releases the thread's binding for EGL_NO_CONTEXT.
  bool bind(EGLSurface surface, EGLContext context) const noexcept;

 private:
  EglDisplay() = default;
  bool start() noexcept;

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
};

}  // namespace QuorGl
