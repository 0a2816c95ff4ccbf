#include "tools/glhost/GlHostContext.h"

#include <windows.h>

#include <stdexcept>

#include "common/platform/Text.h"
#include "render/gl/GlLoader.h"

namespace QuorGlHost {
namespace gl = Quor::gl;

namespace {

[[noreturn]] void Fail(const std::string& step) {
  throw std::runtime_error(step + " failed (error " + std::to_string(GetLastError()) + ")");
}

}  // namespace

// The OpenGL functions go through the module's own loader: it finds them in
// the system's opengl32 the way any engine's loader does.
GlHostContext::GlHostContext() {
  const Quor::WString className = Quor::Utf8ToWide("QuorGlHostWindow");
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className.c_str();
  // Registered once per process; a second host context finds it there.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) Fail("RegisterClassExW");
  window_ = CreateWindowExW(0, className.c_str(), Quor::Utf8ToWide("quor-gl-host").c_str(), WS_OVERLAPPEDWINDOW, 0,
                            0, 64, 64, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) Fail("CreateWindowExW");
  dc_ = GetDC(window_);
  if (dc_ == nullptr) Fail("GetDC");
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ChoosePixelFormat(dc_, &format);
  if (chosen == 0) Fail("ChoosePixelFormat");
  if (!SetPixelFormat(dc_, chosen, &format)) Fail("SetPixelFormat");
  context_ = gl::wglCreateContext(dc_);
  if (context_ == nullptr) Fail("wglCreateContext");
  makeCurrent();
}

void GlHostContext::makeCurrent() {
  if (!gl::wglMakeCurrent(dc_, context_)) Fail("wglMakeCurrent");
}

GlHostContext::~GlHostContext() {
  try {
    if (context_ != nullptr) {
      gl::wglMakeCurrent(nullptr, nullptr);
      gl::wglDeleteContext(context_);
    }
  } catch (...) {
    // The process ends next; nothing to report to.
  }
  if (dc_ != nullptr) ReleaseDC(window_, dc_);
  if (window_ != nullptr) DestroyWindow(window_);
}

std::string GlHostContext::version() const {
  const auto* text = reinterpret_cast<const char*>(gl::glGetString(gl::VERSION));
  return text != nullptr ? text : "";
}

}  // namespace QuorGlHost
