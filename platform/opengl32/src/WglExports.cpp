// The WGL functions that opengl32 exports, and the extensions string.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>
#include <quor_win32_gl.h>
#include <dlfcn.h>

#include <cstring>
#include <string_view>

#include "ContextRegistry.h"
#include "CoreFunctions.h"
#include "Gdi.h"
#include "InteropFunctions.h"
#include "WglError.h"

using namespace QuorGl;

namespace {

constexpr const char kExtensions[] = "WGL_EXT_extensions_string WGL_NV_DX_interop WGL_NV_DX_interop2";

const char* WINAPI GetExtensionsString() { return kExtensions; }

// The system's GL dispatch library, which this one links: its exports are
// the core functions of every version.
void* SystemGl() noexcept {
  static void* const library = [] {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&glGetString), &info) == 0 || !info.dli_fname) return (void*)nullptr;
    return ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  }();
  return library;
}

// Extension functions go out as PROC, as wglGetProcAddress returns them;
// the caller casts back to the real type.
template <class F>
PROC AsProc(F* function) noexcept {
  return reinterpret_cast<PROC>(reinterpret_cast<void*>(function));
}

PROC Extension(std::string_view name) noexcept {
  struct Entry {
    std::string_view name;
    PROC proc;
  };
  static const Entry entries[] = {
      {"wglGetExtensionsStringEXT", AsProc(&GetExtensionsString)},
      {"wglDXOpenDeviceNV", AsProc(&InteropOpenDevice)},
      {"wglDXCloseDeviceNV", AsProc(&InteropCloseDevice)},
      {"wglDXRegisterObjectNV", AsProc(&InteropRegisterObject)},
      {"wglDXUnregisterObjectNV", AsProc(&InteropUnregisterObject)},
      {"wglDXLockObjectsNV", AsProc(&InteropLockObjects)},
      {"wglDXUnlockObjectsNV", AsProc(&InteropUnlockObjects)},
  };
  for (const auto& entry : entries)
    if (entry.name == name) return entry.proc;
  return nullptr;
}

// SwapBuffers of a DC whose window a context of this thread draws to: the
// back buffer is a single pbuffer, so presenting is completing the frame's
// work; framebuffer 0 keeps its pixels.
BOOL SwapBuffersHook(HDC dc) noexcept {
  return Guarded<BOOL>(FALSE, [&] {
    HDC current = ContextRegistry::instance().currentDc();
    if (!current) return TRUE;
    HWND window = WindowFromDC(dc);
    if (current == dc || (window && window == WindowFromDC(current))) glFinish();
    return TRUE;
  });
}

// SwapBuffers reaches this library from the moment it is loaded.
struct SwapBuffersHookRegistration {
  SwapBuffersHookRegistration() noexcept { quor_win32_set_swap_buffers_hook(&SwapBuffersHook); }
  ~SwapBuffersHookRegistration() { quor_win32_set_swap_buffers_hook(nullptr); }
} gSwapBuffersHook;

}  // namespace

extern "C" {

WINBASEAPI HGLRC WINAPI wglCreateContext(HDC hdc) {
  return Guarded<HGLRC>(nullptr, [&] {
    return ContextRegistry::instance().create(hdc);
  });
}

WINBASEAPI BOOL WINAPI wglDeleteContext(HGLRC hglrc) {
  return Guarded<BOOL>(FALSE, [&] {
    ContextRegistry::instance().destroy(hglrc);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  return Guarded<BOOL>(FALSE, [&] {
    ContextRegistry::instance().makeCurrent(hdc, hglrc);
    return TRUE;
  });
}

WINBASEAPI HGLRC WINAPI wglGetCurrentContext(void) { return ContextRegistry::instance().current(); }

WINBASEAPI HDC WINAPI wglGetCurrentDC(void) { return ContextRegistry::instance().currentDc(); }

// As on the target: the functions beyond OpenGL 1.1 and the WGL extensions,
// only while a context is current; the 1.1 functions are the module's own
// exports, found with GetProcAddress.
WINBASEAPI PROC WINAPI wglGetProcAddress(LPCSTR lpszProc) {
  return Guarded<PROC>(nullptr, [&]() -> PROC {
    if (!lpszProc) Fail(ERROR_INVALID_PARAMETER);
    const std::string_view name(lpszProc);
    if (!ContextRegistry::instance().current()) Fail(ERROR_PROC_NOT_FOUND);
    if (PROC proc = Extension(name)) return proc;
    if (!name.starts_with("gl") || IsCoreFunction(name)) Fail(ERROR_PROC_NOT_FOUND);
    void* gl = SystemGl();
    void* symbol = gl ? ::dlsym(gl, lpszProc) : nullptr;
    if (!symbol) Fail(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<PROC>(symbol);
  });
}

}  // extern "C"
