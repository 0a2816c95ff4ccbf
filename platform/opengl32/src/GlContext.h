// One rendering context: an EGL context, the thread it is current on, and
// the pbuffer that stands for the back buffer of its DC's window.
#pragma once

#include <GL/gl.h>

#include <thread>

#include "EglDisplay.h"

namespace QuorGl {

class GlContext {
 public:
  GlContext(const EglDisplay& display, EGLContext context, int pixelFormat) noexcept;
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  int pixelFormat() const noexcept { return pixelFormat_; }

  // Made current on the calling thread with `dc`: its window's client area
  // becomes the default framebuffer (a pbuffer of that size, made again when
  // the size changed). False when EGL refuses.
  bool bindTo(HDC dc) noexcept;
  // No longer current on the calling thread.
  void unbind() noexcept;

  // The caller holds the registry's lock for these.
  bool currentOnOtherThread() const noexcept { return bound_ && owner_ != std::this_thread::get_id(); }
  bool currentHere() const noexcept { return bound_ && owner_ == std::this_thread::get_id(); }
  HDC dc() const noexcept { return dc_; }

 private:
  const EglDisplay& display_;
  EGLContext context_;
  int pixelFormat_;
  bool bound_ = false;
  std::thread::id owner_;
  HDC dc_ = nullptr;
  EGLSurface surface_ = EGL_NO_SURFACE;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
};

}  // namespace QuorGl
