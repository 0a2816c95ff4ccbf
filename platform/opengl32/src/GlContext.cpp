/*
 * Ties an EGL context to a thread and to a pbuffer sized like the DC's window. The size is read
 * only in bindTo, so a resized window gets a new pbuffer at the next bind, and the owner and DC
 * are recorded only once EGL has accepted it.
 */
#include "GlContext.h"

#include "Gdi.h"

namespace QuorGl {

GlContext::GlContext(const EglDisplay& display, EGLContext context, int pixelFormat) noexcept
    : display_(display), context_(context), pixelFormat_(pixelFormat) {}

GlContext::~GlContext() {
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_.display(), surface_);
  eglDestroyContext(display_.display(), context_);
}

bool GlContext::bindTo(HDC dc) noexcept {
  // A window of no size leaves the context surfaceless: framebuffer 0 is
  // then incomplete.
  auto size = ClientSizeOf(dc);
  const int width = size ? size->width : 0;
  const int height = size ? size->height : 0;
  EGLSurface old = EGL_NO_SURFACE;
  if (width != surfaceWidth_ || height != surfaceHeight_ || surface_ == EGL_NO_SURFACE) {
    EGLSurface fresh = EGL_NO_SURFACE;
    if (width > 0 && height > 0) {
      fresh = display_.createSurface(width, height);
      // Nothing has been changed yet, so the previous surface and its size stay in use.
      if (fresh == EGL_NO_SURFACE) return false;
    }
    old = surface_;
    surface_ = fresh;
    surfaceWidth_ = fresh == EGL_NO_SURFACE ? 0 : width;
    surfaceHeight_ = fresh == EGL_NO_SURFACE ? 0 : height;
  }
  if (!display_.bind(surface_, context_)) {
    if (old != EGL_NO_SURFACE) {
      eglDestroySurface(display_.display(), surface_);
      surface_ = old;
    }
    return false;
  }
  // The old pbuffer may still be current until the bind above succeeds, so it goes only now.
  if (old != EGL_NO_SURFACE) eglDestroySurface(display_.display(), old);
  bound_ = true;
  owner_ = std::this_thread::get_id();
  dc_ = dc;
  return true;
}

void GlContext::unbind() noexcept {
  display_.bind(EGL_NO_SURFACE, EGL_NO_CONTEXT);
  bound_ = false;
  owner_ = {};
  dc_ = nullptr;
}

}  // namespace QuorGl
