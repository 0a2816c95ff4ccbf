/* Stand-in: the GDI pixel formats and buffer swap of an OpenGL window, and
 * the WGL declarations that libquor-opengl32.so implements (see windows.h,
 * which includes this). */
#ifndef QUOR_STANDIN_WINGDI_H
#define QUOR_STANDIN_WINGDI_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* With 2-, 4- and 1-byte members the fields pack without padding: 8 bytes of header, 20 single
   bytes, then the three masks from offset 28, 40 bytes in total. Reordering or widening a member
   breaks callers that pass sizeof as nSize. */
typedef struct tagPIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_NEED_PALETTE 0x00000080
#define PFD_SWAP_EXCHANGE 0x00000200
#define PFD_SWAP_COPY 0x00000400
#define PFD_SWAP_LAYER_BUFFERS 0x00000800
#define PFD_GENERIC_ACCELERATED 0x00001000
/* The two DONTCARE bits are wishes for ChoosePixelFormat, not properties that a format has. */
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000

/* Returns a one-based index, so 0 means failure. Choosing does not apply the format;
   SetPixelFormat does, and that has to come before wglCreateContext on the same device context. */
WINBASEAPI int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
WINBASEAPI BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
WINBASEAPI int WINAPI GetPixelFormat(HDC hdc);
/* On Windows the result is the highest format index, and a null ppfd asks for that alone. */
WINBASEAPI int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
WINBASEAPI BOOL WINAPI SwapBuffers(HDC hdc);

/* WGL: declared here as on Windows, implemented by libquor-opengl32.so. */
WINBASEAPI HGLRC WINAPI wglCreateContext(HDC hdc);
WINBASEAPI BOOL WINAPI wglDeleteContext(HGLRC hglrc);
/* A null hglrc detaches the calling thread's current context; a context is current per thread, not
   per process. */
WINBASEAPI BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc);
WINBASEAPI HGLRC WINAPI wglGetCurrentContext(void);
WINBASEAPI HDC WINAPI wglGetCurrentDC(void);
WINBASEAPI PROC WINAPI wglGetProcAddress(LPCSTR lpszProc);

#ifdef __cplusplus
}
#endif

#endif
