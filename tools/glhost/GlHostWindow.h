// A hidden window whose device context carries an RGBA pixel format: what
// an OpenGL engine makes before its first WGL context. quor-gl-host makes
// its context for one, and so do the opengl32 stand-in's tests; the window
// needs only the window and GDI functions, no OpenGL.
#pragma once

#include <string>

struct HDC__;
struct HWND__;

namespace QuorGlHost {

class GlHostWindow {
 public:
  // A pop-up window (never shown) with a client area of width x height, of
  // the window class `className` (registered on first use in the process;
  // both names ASCII),
  // and a double-buffered 32-bit RGBA pixel format on its device context.
  // Throws std::runtime_error naming the step that failed.
  GlHostWindow(const std::string& className, const std::string& title, int width, int height);
  ~GlHostWindow();
  GlHostWindow(const GlHostWindow&) = delete;
  GlHostWindow& operator=(const GlHostWindow&) = delete;

  HDC__* deviceContext() const noexcept { return dc_; }

 private:
  HWND__* window_ = nullptr;
  HDC__* dc_ = nullptr;
};

// "<step> failed (error <GetLastError()>)" as a std::runtime_error.
[[noreturn]] void FailedStep(const std::string& step);

}  // namespace QuorGlHost
