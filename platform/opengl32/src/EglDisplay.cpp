/*
 * Starts EGL once for the process and then makes contexts and pbuffers that share one display and
 * one config. The config is chosen during start, so a context and a surface made here fit together
 * when bind joins them on a thread.
 */
#include "EglDisplay.h"

#include <EGL/eglext.h>

namespace QuorGl {

EglDisplay* EglDisplay::instance() noexcept {
  // The result of the first call is kept, even a failure: null is then returned for the rest of
  // the process, without another try.
  static EglDisplay* const display = [] {
    static EglDisplay instance;
    return instance.start() ? &instance : nullptr;
  }();
  return display;
}

bool EglDisplay::start() noexcept {
  auto platformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!platformDisplay) return false;
  display_ = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display_ == EGL_NO_DISPLAY) return false;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display_, &major, &minor)) return false;
  // The Win32 stand-in's one pixel format: RGBA8, depth 24, stencil 8.
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                           EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
  EGLint count = 0;
  // eglChooseConfig succeeds even when nothing matches, so the count is checked too. The sizes
  // asked for are minimums.
  if (!eglChooseConfig(display_, wanted, &config_, 1, &count) || count < 1) return false;
  return true;
}

EGLContext EglDisplay::createContext() const noexcept {
  // The API is per thread in EGL: every thread that creates or binds a
  // context asks for desktop OpenGL first.
  if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  return eglCreateContext(display_, config_, EGL_NO_CONTEXT, attributes);
}

EGLSurface EglDisplay::createSurface(int width, int height) const noexcept {
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  return eglCreatePbufferSurface(display_, config_, attributes);
}

// eglMakeCurrent acts on the thread's current API, so a release also needs desktop OpenGL selected
// first.
bool EglDisplay::bind(EGLSurface surface, EGLContext context) const noexcept {
  if (!eglBindAPI(EGL_OPENGL_API)) return false;
  return eglMakeCurrent(display_, surface, surface, context) == EGL_TRUE;
}

}  // namespace QuorGl
