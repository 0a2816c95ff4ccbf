#include "Opengl32TestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace QuorTest {

namespace {

// The Win32 window functions, looked up so that these tests build with a
// Win32 stand-in that has windows and with one that has none. The layouts
// are the target's WNDCLASSEXW and PIXELFORMATDESCRIPTOR.
struct WindowClass {
  UINT cbSize;
  UINT style;
  INT_PTR (*lpfnWndProc)(void*, UINT, UINT_PTR, LONG_PTR);
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  void* hCursor;
  void* hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  void* hIconSm;
};
static_assert(sizeof(WindowClass) == 80);

struct PixelFormat {
  WORD nSize, nVersion;
  DWORD dwFlags;
  BYTE iPixelType, cColorBits, cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift, cAlphaBits,
      cAlphaShift, cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits, cDepthBits,
      cStencilBits, cAuxBuffers, iLayerType, bReserved;
  DWORD dwLayerMask, dwVisibleMask, dwDamageMask;
};
static_assert(sizeof(PixelFormat) == 40);

template <class F>
F Win32(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// A hidden 64 x 32 window's DC with an RGBA pixel format, or null when the
// Win32 stand-in has no windows.
HDC WindowDc() {
  auto defProc = Win32<INT_PTR (*)(void*, UINT, UINT_PTR, LONG_PTR)>("DefWindowProcW");
  auto registerClass = Win32<WORD (*)(const WindowClass*)>("RegisterClassExW");
  auto createWindow = Win32<void* (*)(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, void*, void*, HINSTANCE,
                                      void*)>("CreateWindowExW");
  auto getDc = Win32<HDC (*)(void*)>("GetDC");
  auto choose = Win32<int (*)(HDC, const PixelFormat*)>("ChoosePixelFormat");
  auto set = Win32<BOOL (*)(HDC, int, const PixelFormat*)>("SetPixelFormat");
  if (!defProc || !registerClass || !createWindow || !getDc || !choose || !set) return nullptr;
  static const char16_t kClass[] = u"quoropengl32test";
  WindowClass windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = defProc;
  windowClass.lpszClassName = kClass;
  registerClass(&windowClass);
  void* window = createWindow(0, kClass, u"QuorOpengl32Test", 0, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
  HDC dc = window ? getDc(window) : nullptr;
  EXPECT_NE(dc, nullptr) << GetLastError();
  if (!dc) return nullptr;
  PixelFormat format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = 0x25;  // PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER
  format.cColorBits = 32;
  format.cRedBits = format.cGreenBits = format.cBlueBits = format.cAlphaBits = 8;
  const int index = choose(dc, &format);
  EXPECT_NE(index, 0) << GetLastError();
  EXPECT_TRUE(set(dc, index, &format)) << GetLastError();
  return dc;
}

HDC TheWindowDc() {
  // One window for the whole program, made on first use.
  static const HDC window = WindowDc();
  return window;
}

}  // namespace

bool TestDcIsWindow() { return TheWindowDc() != nullptr; }

HDC TestDc() {
  if (HDC window = TheWindowDc()) return window;
  // Without windows in the Win32 stand-in, contexts take any DC and have no
  // default framebuffer.
  return reinterpret_cast<HDC>(static_cast<uintptr_t>(0x7d0));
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
