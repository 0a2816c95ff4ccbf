/* Stand-in for the WGL extension header: the extensions string and
 * WGL_NV_DX_interop2, whose functions are found with wglGetProcAddress. */
#ifndef QUOR_STANDIN_WGLEXT_H
#define QUOR_STANDIN_WGLEXT_H

#ifdef __cplusplus
extern "C" {
#endif

/* This header neither declares nor includes WINAPI, HANDLE or the GL types, so they must be known
   before it is included. */
#define WGL_EXT_extensions_string 1
typedef const char*(WINAPI* PFNWGLGETEXTENSIONSSTRINGEXTPROC)(void);

#define WGL_NV_DX_interop 1
/* These are alternatives, not flag bits: read-only is 0, so a mask test cannot find it.
   InteropObject compares for equality: write-discard skips the upload at lock, and read-only skips
   the write-back at unlock. */
#define WGL_ACCESS_READ_ONLY_NV 0x00000000
#define WGL_ACCESS_READ_WRITE_NV 0x00000001
#define WGL_ACCESS_WRITE_DISCARD_NV 0x00000002
typedef HANDLE(WINAPI* PFNWGLDXOPENDEVICENVPROC)(void* dxDevice);
typedef BOOL(WINAPI* PFNWGLDXCLOSEDEVICENVPROC)(HANDLE hDevice);
typedef HANDLE(WINAPI* PFNWGLDXREGISTEROBJECTNVPROC)(HANDLE hDevice, void* dxObject, GLuint name, GLenum type, GLenum access);
typedef BOOL(WINAPI* PFNWGLDXUNREGISTEROBJECTNVPROC)(HANDLE hDevice, HANDLE hObject);
typedef BOOL(WINAPI* PFNWGLDXLOCKOBJECTSNVPROC)(HANDLE hDevice, GLint count, HANDLE* hObjects);
typedef BOOL(WINAPI* PFNWGLDXUNLOCKOBJECTSNVPROC)(HANDLE hDevice, GLint count, HANDLE* hObjects);

#define WGL_NV_DX_interop2 1

#ifdef __cplusplus
}
#endif

#endif
