// What the opengl32 stand-in's tests share: a device context to make
// contexts for, a context made current for the length of a test, and the
// functions beyond 1.1, found as the module finds them.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <cstdint>
#include <vector>

namespace QuorTest {

// A device context with a pixel format, for wglCreateContext: a hidden
// window's, of a 64 x 32 client area.
HDC TestDc();

// A context created for TestDc() and current on the constructing thread
// until the object goes.
class CurrentContext {
 public:
  CurrentContext();
  ~CurrentContext();
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;
  HGLRC handle() const noexcept { return handle_; }

 private:
  HGLRC handle_ = nullptr;
};

// wglGetProcAddress(name) as F; null when the function is not reported.
template <class F>
F Proc(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The WGL_NV_DX_interop2 functions; every one is non-null while a context
// is current.
struct Interop {
  PFNWGLDXOPENDEVICENVPROC open = Proc<PFNWGLDXOPENDEVICENVPROC>("wglDXOpenDeviceNV");
  PFNWGLDXCLOSEDEVICENVPROC close = Proc<PFNWGLDXCLOSEDEVICENVPROC>("wglDXCloseDeviceNV");
  PFNWGLDXREGISTEROBJECTNVPROC registerObject = Proc<PFNWGLDXREGISTEROBJECTNVPROC>("wglDXRegisterObjectNV");
  PFNWGLDXUNREGISTEROBJECTNVPROC unregisterObject =
      Proc<PFNWGLDXUNREGISTEROBJECTNVPROC>("wglDXUnregisterObjectNV");
  PFNWGLDXLOCKOBJECTSNVPROC lock = Proc<PFNWGLDXLOCKOBJECTSNVPROC>("wglDXLockObjectsNV");
  PFNWGLDXUNLOCKOBJECTSNVPROC unlock = Proc<PFNWGLDXUNLOCKOBJECTSNVPROC>("wglDXUnlockObjectsNV");
};

// A GL texture name with RGBA8 storage of the given size and no contents.
GLuint MakeTexture(int width, int height);
// The RGBA8 texels of a 2D texture, rows from GL row 0 up.
std::vector<uint32_t> ReadTexture(GLuint texture, int width, int height);
// Fills the texture with one colour through a framebuffer (a GL draw).
void ClearTexture(GLuint texture, float r, float g, float b, float a);

}  // namespace QuorTest
