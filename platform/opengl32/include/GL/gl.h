/* Stand-in for the OpenGL 1.1 header of the target platform: the types, the
 * values and the functions that opengl32 exports itself, for the subset that
 * the module and the stand-in's tests use. Everything beyond 1.1 is reached
 * through wglGetProcAddress with the types of GL/glext.h.
 * The WGL functions and handles come with windows.h, as on the target. */
#ifndef QUOR_STANDIN_GL_H
#define QUOR_STANDIN_GL_H

#include <windows.h>

#ifndef WINGDIAPI
/* Default visibility keeps these functions exported even when the library is built with hidden
   symbols; a definition made earlier wins. */
#define WINGDIAPI __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* GLenum, GLbitfield and GLuint are one C type, so the compiler does not notice an enum, a mask
   and an object name passed in the wrong order. */
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
/* Sizes are signed: a negative one compiles and is rejected only at run time, with
   GL_INVALID_VALUE. */
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;
typedef void GLvoid;

#define GL_FALSE 0
#define GL_TRUE 1
#define GL_NONE 0
#define GL_NO_ERROR 0

/* A mask bit for glClear, to be combined with OR, unlike the plain enum values that follow. */
#define GL_COLOR_BUFFER_BIT 0x00004000
#define GL_TRIANGLES 0x0004
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_FRONT 0x0404
#define GL_BACK 0x0405
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_INVALID_OPERATION 0x0502
#define GL_OUT_OF_MEMORY 0x0505
#define GL_CULL_FACE 0x0B44
/* This query writes four integers (x, y, width, height), so glGetIntegerv needs an array of four,
   not a single GLint. */
#define GL_VIEWPORT 0x0BA2
#define GL_BLEND_DST 0x0BE0
#define GL_BLEND_SRC 0x0BE1
#define GL_BLEND 0x0BE2
#define GL_SCISSOR_TEST 0x0C11
/* The unpack values steer how uploads read client memory, the pack values how readbacks write it.
   They are context state that outlasts the call, so code sharing a context has to restore what it
   changes. */
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#define GL_UNPACK_SKIP_ROWS 0x0CF3
#define GL_UNPACK_SKIP_PIXELS 0x0CF4
/* Rows start at multiples of this value, 4 by default: a five-pixel row of single bytes occupies 8
   bytes, so tightly packed data needs an alignment of 1. */
#define GL_UNPACK_ALIGNMENT 0x0CF5
#define GL_PACK_ROW_LENGTH 0x0D02
#define GL_PACK_SKIP_ROWS 0x0D03
#define GL_PACK_SKIP_PIXELS 0x0D04
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_RED_BITS 0x0D52
#define GL_ALPHA_BITS 0x0D55
#define GL_DEPTH_BITS 0x0D56
#define GL_STENCIL_BITS 0x0D57
#define GL_TEXTURE_2D 0x0DE1
#define GL_TEXTURE_WIDTH 0x1000
#define GL_TEXTURE_HEIGHT 0x1001
#define GL_UNSIGNED_BYTE 0x1401
#define GL_UNSIGNED_INT 0x1405
#define GL_FLOAT 0x1406
#define GL_RED 0x1903
#define GL_ALPHA 0x1906
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
#define GL_VENDOR 0x1F00
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02
#define GL_EXTENSIONS 0x1F03
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#define GL_TEXTURE_BINDING_2D 0x8069
/* A sized format for the texture's storage; GL_RGBA with GL_UNSIGNED_BYTE describes the client's
   pixels. */
#define GL_RGBA8 0x8058

/* These functions take no context argument: they act on the one current on the calling thread. */
WINGDIAPI void APIENTRY glBindTexture(GLenum target, GLuint texture);
WINGDIAPI void APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor);
WINGDIAPI void APIENTRY glClear(GLbitfield mask);
WINGDIAPI void APIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
WINGDIAPI void APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures);
WINGDIAPI void APIENTRY glDisable(GLenum cap);
WINGDIAPI void APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
WINGDIAPI void APIENTRY glEnable(GLenum cap);
WINGDIAPI void APIENTRY glFinish(void);
WINGDIAPI void APIENTRY glFlush(void);
WINGDIAPI void APIENTRY glGenTextures(GLsizei n, GLuint* textures);
/* Returns a recorded error and clears it, so an old error shows up at a later, unrelated check
   unless it is drained first. */
WINGDIAPI GLenum APIENTRY glGetError(void);
WINGDIAPI void APIENTRY glGetIntegerv(GLenum pname, GLint* params);
WINGDIAPI const GLubyte* APIENTRY glGetString(GLenum name);
/* No buffer size is passed: the caller must provide room for the whole level, row padding
   included. */
WINGDIAPI void APIENTRY glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels);
WINGDIAPI void APIENTRY glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params);
WINGDIAPI GLboolean APIENTRY glIsEnabled(GLenum cap);
WINGDIAPI GLboolean APIENTRY glIsTexture(GLuint texture);
WINGDIAPI void APIENTRY glPixelStorei(GLenum pname, GLint param);
WINGDIAPI void APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels);
WINGDIAPI void APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels);
WINGDIAPI void APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param);
WINGDIAPI void APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels);
WINGDIAPI void APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height);

#ifdef __cplusplus
}
#endif

#endif
