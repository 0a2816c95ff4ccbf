// The functions beyond OpenGL 1.1 that this library calls itself, from the
// system's GL library.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace QuorGl {

struct GlFunctions {
  PFNGLBINDBUFFERPROC bindBuffer;
  void(APIENTRY* textureSubImage2D)(GLuint texture, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                     GLsizei height, GLenum format, GLenum type, const void* pixels);
  void(APIENTRY* getTextureImage)(GLuint texture, GLint level, GLenum format, GLenum type, GLsizei bufSize,
                                   void* pixels);
};

// Resolved once; the system library has all of them.
const GlFunctions& Gl() noexcept;

}  // namespace QuorGl
