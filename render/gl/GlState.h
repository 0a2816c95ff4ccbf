// The GL state the backend changes: what it believes is bound (tracked),
// what a pass wants bound before a draw (desired), and the host's state that
// CacheState saves.
#pragma once

#include <glm/vec4.hpp>

#include "render/gl/GlDefs.h"
#include "render/gl/GlTables.h"

namespace Quor {

struct GlState {
  bool blendEnabled = false;
  gl::GLuint framebuffer = 0;
  gl::GLuint program = 0;
  // The texture bound to each texture type on the active unit.
  gl::GLuint textures[kTextureTypeCount] = {0, 0, 0};
  glm::ivec4 viewport{0, 0, 0, 0};  // x, y, width, height
  gl::GLuint vertexArray = 0;
  gl::GLenum blendSrc = gl::SRC_ALPHA;
  gl::GLenum blendDst = gl::ONE_MINUS_SRC_ALPHA;
};

// Reads the current context's state; a negative binding fails with the
// query's text ("GetFramebufferBinding: " + value and so on).
GlState ReadGlState();

}  // namespace Quor
