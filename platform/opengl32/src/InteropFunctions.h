// The WGL_NV_DX_interop2 functions, reached through wglGetProcAddress only.
#pragma once

#include <GL/gl.h>

namespace QuorGl {

// Parameters, result and calling convention of these functions match the PFNWGLDX typedefs in
// GL/wglext.h. Callers go through such pointers, so a mismatch would not show up at compile time.
HANDLE WINAPI InteropOpenDevice(void* dxDevice) noexcept;
BOOL WINAPI InteropCloseDevice(HANDLE hDevice) noexcept;
HANDLE WINAPI InteropRegisterObject(HANDLE hDevice, void* dxObject, GLuint name, GLenum type, GLenum access) noexcept;
BOOL WINAPI InteropUnregisterObject(HANDLE hDevice, HANDLE hObject) noexcept;
BOOL WINAPI InteropLockObjects(HANDLE hDevice, GLint count, HANDLE* hObjects) noexcept;
BOOL WINAPI InteropUnlockObjects(HANDLE hDevice, GLint count, HANDLE* hObjects) noexcept;

}  // namespace QuorGl
