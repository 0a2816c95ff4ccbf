// What this library asks the Win32 stand-in about a device context: its
// pixel format and the client size of its window, and where SwapBuffers
// hands a DC over to the GL side.
//
// The window functions are looked up in the Win32 stand-in when the library
// starts, so that contexts also work (without a window's back buffer) with a
// Win32 stand-in that has no windows.
#pragma once

#include <GL/gl.h>

#include <optional>

namespace QuorGl {

struct ClientSize {
  int width = 0;
  int height = 0;
};

class Gdi {
 public:
  static const Gdi& instance() noexcept;

  // Whether the Win32 stand-in knows device contexts at all.
  bool knowsDcs() const noexcept { return getPixelFormat_ != nullptr; }
  // The DC's pixel format, 0 for none; nullopt when DCs are unknown.
  std::optional<int> pixelFormat(HDC dc) const noexcept;
  // The client size of the DC's window; nullopt without a window.
  std::optional<ClientSize> clientSize(HDC dc) const noexcept;
  // The DC's window, null without one.
  void* window(HDC dc) const noexcept { return dc && windowFromDc_ ? windowFromDc_(dc) : nullptr; }
  // Gives SwapBuffers of a DC with a pixel format to `hook`.
  void setSwapBuffersHook(BOOL (*hook)(HDC)) const noexcept;

 private:
  Gdi() noexcept;

  struct Rect {
    LONG left, top, right, bottom;
  };
  int (*getPixelFormat_)(HDC) = nullptr;
  void* (*windowFromDc_)(HDC) = nullptr;
  BOOL (*getClientRect_)(void*, Rect*) = nullptr;
  void (*setSwapBuffersHook_)(BOOL (*)(HDC)) = nullptr;
};

}  // namespace QuorGl
