/*
 * Supplies the Win32 side of the OpenGL backend: making a context current, creating and releasing
 * one on a hidden window, and swapping buffers. In host-context mode the device and rendering
 * context members stay null, and making current and releasing do nothing. In own-context mode the
 * window comes first, then its device context, pixel format and GL context, and only then the
 * common initialisation; teardown deletes the programs before the context.
 */
#include "render/gl/Backend_OGL_Win32.h"

#include <windows.h>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/gl/GlLoader.h"

#if QUOR_HAVE_WINDOW_LAYER
#include "render/window/WindowFactory.h"
#endif

namespace Quor {
namespace {

// Returns its argument so that the check can stand inside a constructor's initialiser list.
const QuorPublic::CompositorTexture& RequireGl(const QuorPublic::CompositorTexture& texture) {
  if (texture.graphicsAPI != 1) ThrowStream("Non-gl texture passed to Backend_OGL_APPLE").raise();
  return texture;
}

[[noreturn]] void RaiseSystemError(const char* operation) {
  (ThrowStream(operation) << ": " << SystemErrorText(GetLastError())).raise();
}

#if QUOR_HAVE_WINDOW_LAYER
// The device context of a window, null without one: GetDC(NULL) would give
// the whole screen's, and the null window that stands in for a window that
// could not be made has no handle.
HDC WindowDc(HWND window) { return window != nullptr ? GetDC(window) : nullptr; }
#endif

}  // namespace

// The comma expression runs the check before the base is constructed, then yields true for
// host-context mode.
Backend_OGL_Win32::Backend_OGL_Win32(const QuorPublic::CompositorTexture& hostTexture)
    : Backend_OGL((RequireGl(hostTexture), true), nullptr) {
  initialiseContext();
}

Backend_OGL_Win32::Backend_OGL_Win32(OwnContext) : Backend_OGL(false, HiddenWindow()) {
  createOwnContext();
  try {
    initialiseContext();
  } catch (...) {
    // A constructor that throws does not get its destructor run, so the context is released here.
    releaseOwnContext();
    throw;
  }
}

// The programs go first because deleting them needs the context, and they go here because
// PlatformMakeCurrent can still be reached.
Backend_OGL_Win32::~Backend_OGL_Win32() {
  clearPrograms();
  releaseOwnContext();
}

void Backend_OGL_Win32::PlatformMakeCurrent() {
  if (hostContext()) return;
  if (dc_ == nullptr || context_ == nullptr) ThrowStream("PlatformMakeCurrent with no context").raise();
  if (!gl::wglMakeCurrent(dc_, context_)) RaiseSystemError("wglMakeCurrent");
}

#if QUOR_HAVE_WINDOW_LAYER

std::unique_ptr<IWindow> Backend_OGL_Win32::HiddenWindow() {
  WindowDescriptor descriptor;
  descriptor.title = "QuorHidden";
  descriptor.size = glm::ivec2(128, 128);
  descriptor.hidden = true;
  return createWindow(descriptor);
}

// Sets both members or neither: they are assigned at the very end, after every step that can fail.
void Backend_OGL_Win32::createOwnContext() {
  HWND window = getWindow()->nativeHandle();
  HDC dc = WindowDc(window);
  if (dc == nullptr) ThrowStream("Unable to get device context from window").raise();
  // A failure below leaves no device context behind.
  const auto fail = [&](const char* operation) {
    // Read before ReleaseDC, which may overwrite the thread's last error.
    const DWORD error = GetLastError();
    ReleaseDC(window, dc);
    (ThrowStream(operation) << ": " << SystemErrorText(error)).raise();
  };

  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  format.nVersion = 1;
  format.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL |
                   PFD_SWAP_LAYER_BUFFERS | PFD_GENERIC_ACCELERATED;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cRedBits = 8;
  format.cGreenBits = 8;
  format.cBlueBits = 8;
  format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  // Picks the closest format the device offers, which may differ from the request. It has to be
  // set before wglCreateContext, which takes the format from the device context.
  const int chosen = ChoosePixelFormat(dc, &format);
  if (chosen == 0) fail("ChoosePixelFormat");
  if (!SetPixelFormat(dc, chosen, &format)) fail("SetPixelFormat");
  HGLRC context = nullptr;
  // The call can fail in two ways, an exception or a null result, and each path releases the
  // device context.
  try {
    context = gl::wglCreateContext(dc);
  } catch (...) {
    ReleaseDC(window, dc);
    throw;
  }
  if (context == nullptr) fail("wglCreateContext");
  dc_ = dc;
  context_ = context;
}

// Safe to repeat, since both members are nulled. The window belongs to the base and is still alive
// when the destructor calls this.
void Backend_OGL_Win32::releaseOwnContext() noexcept {
  if (context_ != nullptr) {
    try {
      // Unbinds the context from this thread before deleting it.
      gl::wglMakeCurrent(nullptr, nullptr);
      gl::wglDeleteContext(context_);
    } catch (...) {
      LogStream(LogLevel::Error, "Unable to delete GL context: ") << CurrentExceptionText();
    }
    context_ = nullptr;
  }
  if (dc_ != nullptr && getWindow() != nullptr) ReleaseDC(getWindow()->nativeHandle(), dc_);
  dc_ = nullptr;
}

// Without a window, as in host-context mode, the size is 0 x 0 and getBackbuffer returns null.
glm::ivec2 Backend_OGL_Win32::getWindowSize() {
  IWindow* window = getWindow();
  return window != nullptr ? window->clientSize() : glm::ivec2(0, 0);
}

void Backend_OGL_Win32::PlatformSwapBuffers() {
  // Takes a device context for this one swap and releases it whether or not the swap worked; dc_
  // is not touched.
  HDC dc = getWindow() != nullptr ? WindowDc(getWindow()->nativeHandle()) : nullptr;
  if (dc == nullptr) ThrowStream("Unable to get device context from window").raise();
  const BOOL swapped = SwapBuffers(dc);
  ReleaseDC(getWindow()->nativeHandle(), dc);
  if (!swapped) RaiseSystemError("SwapBuffers");
}

#else

// A build without the window layer has no hidden window to put a context on.
std::unique_ptr<IWindow> Backend_OGL_Win32::HiddenWindow() {
  ThrowStream("OpenGL context of its own not available in this build").raise();
}

// Not reached in this build: HiddenWindow raises while the base's arguments are evaluated, before
// the constructor body.
void Backend_OGL_Win32::createOwnContext() {}

void Backend_OGL_Win32::releaseOwnContext() noexcept {}

// A size of 0 x 0 makes getBackbuffer return null in this build.
glm::ivec2 Backend_OGL_Win32::getWindowSize() { return glm::ivec2(0, 0); }

void Backend_OGL_Win32::PlatformSwapBuffers() { ThrowStream("Unable to get device context from window").raise(); }

#endif

}  // namespace Quor
