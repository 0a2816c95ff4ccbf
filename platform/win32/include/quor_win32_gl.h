/* Not a Windows header: the one internal link between libquor-win32.so and
 * the OpenGL stand-in. On Windows, gdi32's SwapBuffers hands a window's DC to
 * the OpenGL driver; here libquor-opengl32.so registers the function that
 * presents a DC's back buffer when it is loaded. */
#ifndef QUOR_WIN32_GL_H
#define QUOR_WIN32_GL_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Called by SwapBuffers with a window DC that has a pixel format; its result
 * (and last error) is SwapBuffers'. */
typedef BOOL (*QuorWin32SwapBuffersHook)(HDC hdc);

/* Replaces the hook (null removes it) and returns the previous one. Safe to
 * call from any thread, also while another thread swaps. */
WINBASEAPI QuorWin32SwapBuffersHook quor_win32_set_swap_buffers_hook(QuorWin32SwapBuffersHook hook);

#ifdef __cplusplus
}
#endif

#endif
