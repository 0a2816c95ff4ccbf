// The only OpenGL and WGL functions the module calls, with their standard
// signatures: X(name, result, (parameters), (arguments)). wglDeleteContext
// releases a backend's own context when the backend goes.
#pragma once

#include "render/gl/GlDefs.h"

// One list drives the Entry enum, the name table and the wrappers' declarations and definitions,
// so a new line here adds all of them and its position becomes the slot index. The name is also
// the string looked up in the driver and must be spelled exactly as exported. The parameters are
// pasted into the declaration and the function pointer type, the arguments into the call: the
// glClear line gives `void glClear(GLbitfield mask)` and a call ending in `(mask)`. The address is
// cast to this signature unchecked, so a wrong type or order here compiles and fails at run time.
#define QUOR_GL_ENTRY_POINTS(X)                                                                                  \
  X(glAttachShader, void, (GLuint program, GLuint shader), (program, shader))                                    \
  X(glBindAttribLocation, void, (GLuint program, GLuint index, const GLchar* name), (program, index, name))      \
  X(glBindFragDataLocation, void, (GLuint program, GLuint color, const GLchar* name), (program, color, name))    \
  X(glCompileShader, void, (GLuint shader), (shader))                                                            \
  X(glCreateProgram, GLuint, (), ())                                                                             \
  X(glCreateShader, GLuint, (GLenum type), (type))                                                               \
  X(glDeleteProgram, void, (GLuint program), (program))                                                          \
  X(glDeleteShader, void, (GLuint shader), (shader))                                                             \
  X(glGetShaderInfoLog, void, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log),                     \
    (shader, size, length, log))                                                                                 \
  X(glGetShaderSource, void, (GLuint shader, GLsizei size, GLsizei * length, GLchar * source),                   \
    (shader, size, length, source))                                                                              \
  X(glGetShaderiv, void, (GLuint shader, GLenum name, GLint * params), (shader, name, params))                   \
  X(glGetUniformLocation, GLint, (GLuint program, const GLchar* name), (program, name))                          \
  X(glLinkProgram, void, (GLuint program), (program))                                                            \
  X(glShaderSource, void, (GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths),    \
    (shader, count, strings, lengths))                                                                           \
  X(glUniform2f, void, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))                             \
  X(glUniform4f, void, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),                         \
    (location, v0, v1, v2, v3))                                                                                  \
  X(glUniformMatrix4fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),        \
    (location, count, transpose, value))                                                                         \
  X(glUseProgram, void, (GLuint program), (program))                                                             \
  X(glBindBuffer, void, (GLenum target, GLuint buffer), (target, buffer))                                        \
  X(glBindVertexArray, void, (GLuint array), (array))                                                            \
  X(glBufferData, void, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                        \
    (target, size, data, usage))                                                                                 \
  X(glDeleteBuffers, void, (GLsizei n, const GLuint* buffers), (n, buffers))                                     \
  X(glDeleteVertexArrays, void, (GLsizei n, const GLuint* arrays), (n, arrays))                                  \
  X(glDrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void* indices),                        \
    (mode, count, type, indices))                                                                                \
  X(glEnableVertexAttribArray, void, (GLuint index), (index))                                                    \
  X(glGenBuffers, void, (GLsizei n, GLuint * buffers), (n, buffers))                                             \
  X(glGenVertexArrays, void, (GLsizei n, GLuint * arrays), (n, arrays))                                          \
  X(glVertexAttribPointer, void,                                                                                 \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),          \
    (index, size, type, normalized, stride, pointer))                                                            \
  X(glBindFramebuffer, void, (GLenum target, GLuint framebuffer), (target, framebuffer))                         \
  X(glBindTexture, void, (GLenum target, GLuint texture), (target, texture))                                     \
  X(glCheckFramebufferStatus, GLenum, (GLenum target), (target))                                                 \
  X(glCompressedTexImage2D, void,                                                                                \
    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,             \
     GLsizei imageSize, const void* data),                                                                       \
    (target, level, internalformat, width, height, border, imageSize, data))                                     \
  X(glDeleteFramebuffers, void, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))                      \
  X(glDeleteTextures, void, (GLsizei n, const GLuint* textures), (n, textures))                                  \
  X(glFramebufferTexture2D, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), \
    (target, attachment, textarget, texture, level))                                                             \
  X(glGenFramebuffers, void, (GLsizei n, GLuint * framebuffers), (n, framebuffers))                              \
  X(glGenTextures, void, (GLsizei n, GLuint * textures), (n, textures))                                          \
  X(glGetTexLevelParameteriv, void, (GLenum target, GLint level, GLenum name, GLint * params),                   \
    (target, level, name, params))                                                                               \
  X(glIsTexture, GLboolean, (GLuint texture), (texture))                                                         \
  X(glPixelStorei, void, (GLenum name, GLint param), (name, param))                                              \
  X(glTexImage2D, void,                                                                                          \
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,              \
     GLenum format, GLenum type, const void* pixels),                                                            \
    (target, level, internalformat, width, height, border, format, type, pixels))                                \
  X(glTexParameteri, void, (GLenum target, GLenum name, GLint param), (target, name, param))                     \
  X(glBlendFunc, void, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                     \
  X(glClear, void, (GLbitfield mask), (mask))                                                                    \
  X(glClearColor, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))    \
  X(glDisable, void, (GLenum cap), (cap))                                                                        \
  X(glEnable, void, (GLenum cap), (cap))                                                                         \
  X(glGetError, GLenum, (), ())                                                                                  \
  X(glGetIntegerv, void, (GLenum name, GLint * data), (name, data))                                              \
  X(glGetString, const GLubyte*, (GLenum name), (name))                                                          \
  X(glGetStringi, const GLubyte*, (GLenum name, GLuint index), (name, index))                                    \
  X(glIsEnabled, GLboolean, (GLenum cap), (cap))                                                                 \
  X(glViewport, void, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                  \
  X(glClientWaitSync, GLenum, (GLsync sync, GLbitfield flags, GLuint64 timeout), (sync, flags, timeout))         \
  X(glDeleteSync, void, (GLsync sync), (sync))                                                                   \
  X(glFenceSync, GLsync, (GLenum condition, GLbitfield flags), (condition, flags))                               \
  X(glDebugMessageCallback, void, (DebugProc callback, const void* userParam), (callback, userParam))            \
  X(wglCreateContext, WglContext, (WglDc dc), (dc))                                                              \
  X(wglMakeCurrent, int, (WglDc dc, WglContext context), (dc, context))                                          \
  X(wglDeleteContext, int, (WglContext context), (context))                                                      \
  X(wglGetExtensionsStringEXT, const char*, (), ())                                                              \
  X(wglDXOpenDeviceNV, WglHandle, (void* dxDevice), (dxDevice))                                                  \
  X(wglDXCloseDeviceNV, int, (WglHandle device), (device))                                                       \
  X(wglDXRegisterObjectNV, WglHandle, (WglHandle device, void* dxObject, GLuint name, GLenum type, GLenum access), \
    (device, dxObject, name, type, access))                                                                      \
  X(wglDXUnregisterObjectNV, int, (WglHandle device, WglHandle object), (device, object))                        \
  X(wglDXLockObjectsNV, int, (WglHandle device, GLint count, WglHandle * objects), (device, count, objects))      \
  X(wglDXUnlockObjectsNV, int, (WglHandle device, GLint count, WglHandle * objects), (device, count, objects))
