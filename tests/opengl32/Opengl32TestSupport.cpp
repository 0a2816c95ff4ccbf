#include "Opengl32TestSupport.h"

#include <gtest/gtest.h>

namespace QuorTest {

namespace {

// A hidden 64 x 32 window's DC with an RGBA pixel format.
HDC WindowDc() {
  static const char16_t kClass[] = u"quoropengl32test";
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kClass;
  RegisterClassExW(&windowClass);
  RECT frame{0, 0, 64, 32};
  // A pop-up: a captioned window would be held to the minimum window size.
  AdjustWindowRect(&frame, WS_POPUP, FALSE);
  HWND window = CreateWindowExW(0, kClass, u"QuorOpengl32Test", WS_POPUP, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr) << GetLastError();
  HDC dc = window ? GetDC(window) : nullptr;
  EXPECT_NE(dc, nullptr) << GetLastError();
  if (!dc) return nullptr;
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cRedBits = format.cGreenBits = format.cBlueBits = format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int index = ChoosePixelFormat(dc, &format);
  EXPECT_NE(index, 0) << GetLastError();
  EXPECT_TRUE(SetPixelFormat(dc, index, &format)) << GetLastError();
  return dc;
}

}  // namespace

HDC TestDc() {
  // One window for the whole program, made on first use.
  static const HDC window = WindowDc();
  return window;
}

CurrentContext::CurrentContext() {
  handle_ = wglCreateContext(TestDc());
  EXPECT_NE(handle_, nullptr) << GetLastError();
  EXPECT_TRUE(wglMakeCurrent(TestDc(), handle_)) << GetLastError();
}

CurrentContext::~CurrentContext() {
  wglMakeCurrent(nullptr, nullptr);
  if (handle_) wglDeleteContext(handle_);
}

GLuint MakeTexture(int width, int height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

std::vector<uint32_t> ReadTexture(GLuint texture, int width, int height) {
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return texels;
}

void ClearTexture(GLuint texture, float r, float g, float b, float a) {
  auto gen = Proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
  auto bind = Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  auto attach = Proc<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  auto status = Proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
  auto remove = Proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
  ASSERT_TRUE(gen && bind && attach && status && remove);
  GLuint framebuffer = 0;
  gen(1, &framebuffer);
  bind(GL_FRAMEBUFFER, framebuffer);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  EXPECT_EQ(status(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  bind(GL_FRAMEBUFFER, 0);
  remove(1, &framebuffer);
}

}  // namespace QuorTest
