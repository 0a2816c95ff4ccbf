#include "ContextRegistry.h"

#include "Gdi.h"
#include "WglError.h"

namespace QuorGl {

namespace {

// The calling thread's current context; the registry's lock guards it
// together with the contexts' ownership.
thread_local HGLRC tCurrent = nullptr;

// Releases the thread's context when the thread ends, as the target does,
// so that another thread can make it current afterwards.
struct ThreadExit {
  bool armed = false;
  ~ThreadExit() {
    if (armed) ContextRegistry::instance().threadEnds();
  }
};
thread_local ThreadExit tExit;

}  // namespace

ContextRegistry& ContextRegistry::instance() noexcept {
  static ContextRegistry* const registry = new ContextRegistry();  // outlives every thread
  return *registry;
}

HGLRC ContextRegistry::create(HDC dc) {
  if (!dc) Fail(ERROR_INVALID_HANDLE);
  const int format = PixelFormatOf(dc);
  if (format == 0) Fail(ERROR_INVALID_PIXEL_FORMAT);
  EglDisplay* display = EglDisplay::instance();
  if (!display) Fail(ERROR_NOT_SUPPORTED);
  EGLContext egl = display->createContext();
  if (egl == EGL_NO_CONTEXT) Fail(ERROR_NOT_ENOUGH_MEMORY);
  auto context = std::make_shared<GlContext>(*display, egl, format);
  std::lock_guard lock(mutex_);
  HGLRC handle = reinterpret_cast<HGLRC>(nextHandle_++);
  contexts_.emplace(handle, std::move(context));
  return handle;
}

void ContextRegistry::destroy(HGLRC handle) {
  std::shared_ptr<GlContext> doomed;
  {
    std::lock_guard lock(mutex_);
    auto found = contexts_.find(handle);
    if (found == contexts_.end()) Fail(ERROR_INVALID_HANDLE);
    if (found->second->currentOnOtherThread()) Fail(ERROR_BUSY);
    if (tCurrent == handle) releaseCurrentLocked();
    doomed = std::move(found->second);
    contexts_.erase(found);
  }
  // The EGL context goes once nothing else (an interop object) holds it.
}

void ContextRegistry::makeCurrent(HDC dc, HGLRC handle) {
  std::lock_guard lock(mutex_);
  if (!handle) {
    releaseCurrentLocked();
    return;
  }
  auto found = contexts_.find(handle);
  if (found == contexts_.end()) Fail(ERROR_INVALID_HANDLE);
  GlContext& context = *found->second;
  if (context.currentOnOtherThread()) Fail(ERROR_BUSY);
  if (!dc) Fail(ERROR_INVALID_HANDLE);
  if (PixelFormatOf(dc) != context.pixelFormat()) Fail(ERROR_INVALID_PIXEL_FORMAT);
  if (tCurrent && tCurrent != handle) releaseCurrentLocked();
  if (!context.bindTo(dc)) {
    // EGL keeps the thread's old binding on failure; this one has none now.
    if (tCurrent) releaseCurrentLocked();
    Fail(ERROR_INVALID_OPERATION);
  }
  tCurrent = handle;
  tExit.armed = true;
}

HGLRC ContextRegistry::current() const noexcept { return tCurrent; }

HDC ContextRegistry::currentDc() const noexcept {
  std::lock_guard lock(mutex_);
  auto found = tCurrent ? contexts_.find(tCurrent) : contexts_.end();
  return found == contexts_.end() ? nullptr : found->second->dc();
}

std::shared_ptr<GlContext> ContextRegistry::currentContext() const {
  std::lock_guard lock(mutex_);
  auto found = tCurrent ? contexts_.find(tCurrent) : contexts_.end();
  return found == contexts_.end() ? nullptr : found->second;
}

void ContextRegistry::threadEnds() noexcept {
  std::lock_guard lock(mutex_);
  releaseCurrentLocked();
}

void ContextRegistry::releaseCurrentLocked() noexcept {
  if (!tCurrent) return;
  auto found = contexts_.find(tCurrent);
  if (found != contexts_.end()) found->second->unbind();
  tCurrent = nullptr;
}

}  // namespace QuorGl
