#include "tests/gl/GlTestContext.h"

#include "common/platform/Text.h"
#include "render/gl/GlLoader.h"

namespace QuorTest {
namespace gl = Quor::gl;

namespace {

// What a test needs beyond the module's entry points, from the same module.
template <class Fn>
Fn Extra(const char* name) {
  static HMODULE module = LoadLibraryW(Quor::Utf8ToWide("C:\\Windows\\System32\\opengl32.dll").c_str());
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using ReadPixelsFn = void(QUOR_GLAPI*)(gl::GLint, gl::GLint, gl::GLsizei, gl::GLsizei, gl::GLenum, gl::GLenum, void*);
using GetCurrentContextFn = gl::WglContext(QUOR_GLAPI*)();

}  // namespace

#if defined(_WIN32) || defined(PFD_TYPE_RGBA)

GlTestContext::GlTestContext() {
  const Quor::WString className = Quor::Utf8ToWide("QuorGlTestWindow");
  static const bool registered = [&] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    return RegisterClassExW(&windowClass) != 0;
  }();
  if (!registered) {
    why_ = "RegisterClassExW failed";
    return;
  }
  window_ = CreateWindowExW(0, className.c_str(), Quor::Utf8ToWide("gl test").c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
                            64, 64, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) {
    why_ = "CreateWindowExW failed: " + std::to_string(GetLastError());
    return;
  }
  HDC dc = GetDC(window_);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = dc != nullptr ? ChoosePixelFormat(dc, &format) : 0;
  if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) {
    why_ = "no pixel format: " + std::to_string(GetLastError());
    return;
  }
  dc_ = dc;
  try {
    context_ = gl::wglCreateContext(dc_);
  } catch (const std::exception& e) {
    why_ = e.what();
    return;
  }
  if (context_ == nullptr) {
    why_ = "wglCreateContext failed: " + std::to_string(GetLastError());
    return;
  }
  makeCurrent();
}

GlTestContext::~GlTestContext() {
  if (context_ != nullptr) {
    releaseCurrent();
    for (gl::WglContext other : others_) gl::wglDeleteContext(other);
    gl::wglDeleteContext(context_);
  }
  if (window_ != nullptr) {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
    DestroyWindow(window_);
  }
}

#else

GlTestContext::GlTestContext() : why_("this build's Win32 layer has no windows and pixel formats") {}
GlTestContext::~GlTestContext() = default;

#endif

void GlTestContext::makeCurrent() { gl::wglMakeCurrent(dc_, context_); }

void GlTestContext::releaseCurrent() { gl::wglMakeCurrent(nullptr, nullptr); }

gl::WglContext GlTestContext::current() {
  auto getCurrent = Extra<GetCurrentContextFn>("wglGetCurrentContext");
  return getCurrent != nullptr ? getCurrent() : nullptr;
}

gl::WglContext GlTestContext::makeSecondContext() {
  gl::WglContext other = gl::wglCreateContext(dc_);
  if (other != nullptr) others_.push_back(other);
  return other;
}

gl::GLuint GlTestContext::makeTexture(gl::GLenum target, int width, int height, const std::vector<uint32_t>& rows) {
  gl::GLuint name = 0;
  gl::glGenTextures(1, &name);
  gl::glBindTexture(target, name);
  gl::glTexParameteri(target, gl::TEXTURE_MIN_FILTER, gl::NEAREST);
  gl::glTexParameteri(target, gl::TEXTURE_MAG_FILTER, gl::NEAREST);
  gl::glPixelStorei(gl::UNPACK_ALIGNMENT, 1);
  gl::glTexImage2D(target, 0, gl::RGBA, width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, rows.data());
  return name;
}

std::vector<uint32_t> GlTestContext::readFramebuffer(gl::GLuint framebuffer, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  auto readPixels = Extra<ReadPixelsFn>("glReadPixels");
  if (readPixels == nullptr) return {};
  gl::GLint previous = 0;
  gl::glGetIntegerv(gl::FRAMEBUFFER_BINDING, &previous);
  gl::glBindFramebuffer(gl::FRAMEBUFFER, framebuffer);
  readPixels(0, 0, width, height, gl::RGBA, gl::UNSIGNED_BYTE, pixels.data());
  gl::glBindFramebuffer(gl::FRAMEBUFFER, static_cast<gl::GLuint>(previous));
  return pixels;
}

}  // namespace QuorTest
