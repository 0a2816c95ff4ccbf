// Window device contexts and their pixel formats. Every window has one DC
// of its own for its whole life. There is one pixel format: 32-bit RGBA
// (8 bits a channel, red in the third byte), a 24-bit depth and 8-bit
// stencil buffer, double-buffered, drawn to a window by OpenGL. Presenting
// belongs to the OpenGL stand-in, which registers its swap hook.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "WindowTable.h"
#include "Win32Error.h"
#include "quor_win32_gl.h"

using namespace QuorWin32;

namespace {

constexpr int kFormatCount = 1;

PIXELFORMATDESCRIPTOR TheFormat() {
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cRedBits = 8;
  format.cRedShift = 16;
  format.cGreenBits = 8;
  format.cGreenShift = 8;
  format.cBlueBits = 8;
  format.cBlueShift = 0;
  format.cAlphaBits = 8;
  format.cAlphaShift = 24;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  return format;
}

std::atomic<QuorWin32SwapBuffersHook> gSwapHook{nullptr};

}  // namespace

extern "C" {

// No display means no screen DC: GetDC(NULL) fails with ERROR_NOT_SUPPORTED.
WINBASEAPI HDC WINAPI GetDC(HWND hWnd) {
  return Guarded<HDC>(nullptr, [&]() -> HDC {
    if (!hWnd) Fail(ERROR_NOT_SUPPORTED);
    return WindowTable::instance().withWindow(hWnd, [](WindowRecord& r) { return r.dc; });
  });
}

// A window's own DC stays valid after ReleaseDC, as a CS_OWNDC one does.
WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  return Guarded<int>(0, [&]() -> int {
    return WindowTable::instance().withWindow(hWnd, [&](WindowRecord& r) { return r.dc == hDC ? 1 : 0; });
  });
}

WINBASEAPI HWND WINAPI WindowFromDC(HDC hDC) {
  return Guarded<HWND>(nullptr, [&]() -> HWND {
    return WindowTable::instance().withDc(hDC, [](WindowRecord& r) { return r.hwnd; });
  });
}

// Windows answers with the closest format it has and fails only for a bad
// DC or a missing request; with one format, that is always format 1.
WINBASEAPI int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  return Guarded<int>(0, [&]() -> int {
    WindowTable::instance().withDc(hdc, [](WindowRecord&) { return 0; });
    if (!ppfd) Fail(ERROR_INVALID_PARAMETER);
    return 1;
  });
}

// A window's format is set once; setting the same one again succeeds.
WINBASEAPI BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    return WindowTable::instance().withDc(hdc, [&](WindowRecord& r) -> BOOL {
      if (format < 1 || format > kFormatCount) Fail(ERROR_INVALID_PIXEL_FORMAT);
      if (r.pixelFormat != 0 && r.pixelFormat != format) Fail(ERROR_INVALID_PIXEL_FORMAT);
      r.pixelFormat = format;
      return TRUE;
    });
  });
}

WINBASEAPI int WINAPI GetPixelFormat(HDC hdc) {
  return Guarded<int>(0, [&]() -> int {
    int format = WindowTable::instance().withDc(hdc, [](WindowRecord& r) { return r.pixelFormat; });
    if (!format) Fail(ERROR_INVALID_PIXEL_FORMAT);
    return format;
  });
}

// The number of formats; with a buffer, also the first nBytes of the
// description of format iPixelFormat.
WINBASEAPI int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd) {
  return Guarded<int>(0, [&]() -> int {
    WindowTable::instance().withDc(hdc, [](WindowRecord&) { return 0; });
    if (!ppfd) return kFormatCount;
    if (iPixelFormat < 1 || iPixelFormat > kFormatCount) Fail(ERROR_INVALID_PARAMETER);
    PIXELFORMATDESCRIPTOR format = TheFormat();
    std::memcpy(ppfd, &format, nBytes < sizeof(format) ? nBytes : sizeof(format));
    return kFormatCount;
  });
}

// Needs a DC with a pixel format (ERROR_INVALID_PIXEL_FORMAT) and the OpenGL
// stand-in's hook (ERROR_NOT_SUPPORTED while none is registered).
WINBASEAPI BOOL WINAPI SwapBuffers(HDC hdc) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    int format = WindowTable::instance().withDc(hdc, [](WindowRecord& r) { return r.pixelFormat; });
    if (!format) Fail(ERROR_INVALID_PIXEL_FORMAT);
    QuorWin32SwapBuffersHook hook = gSwapHook.load();
    if (!hook) Fail(ERROR_NOT_SUPPORTED);
    return hook(hdc);
  });
}

WINBASEAPI QuorWin32SwapBuffersHook quor_win32_set_swap_buffers_hook(QuorWin32SwapBuffersHook hook) {
  return gSwapHook.exchange(hook);
}

}  // extern "C"
