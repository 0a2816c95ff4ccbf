/*
 * Takes a snapshot of the current context's bindings, viewport and blend settings through GL
 * queries and changes nothing. The context must be current. GL answers in signed integers, so the
 * two helpers check the sign before converting to the unsigned types of GlState.
 */
#include "render/gl/GlState.h"

#include "common/errors/ThrowStream.h"
#include "render/gl/GlLoader.h"

namespace Quor {
namespace {

// Starts from 0, so a query that GL leaves unanswered reads as nothing bound.
gl::GLuint ReadName(gl::GLenum query, const char* failure) {
  gl::GLint value = 0;
  gl::glGetIntegerv(query, &value);
  if (value < 0) (ThrowStream(failure) << value).raise();
  return static_cast<gl::GLuint>(value);
}

// Starts from -1, so a query that GL leaves unanswered fails instead of passing for GL_ZERO, which
// is a valid factor.
gl::GLenum ReadFactor(gl::GLenum query, const char* failure) {
  gl::GLint value = -1;
  gl::glGetIntegerv(query, &value);
  if (value < 0) ThrowStream(failure).raise();
  return static_cast<gl::GLenum>(value);
}

}  // namespace

GlState ReadGlState() {
  GlState state;
  state.blendEnabled = gl::glIsEnabled(gl::BLEND) != 0;
  state.framebuffer = ReadName(gl::FRAMEBUFFER_BINDING, "GetFramebufferBinding: ");
  state.program = ReadName(gl::CURRENT_PROGRAM, "GetCurrentProgram: ");
  for (int32_t type = 0; type < kTextureTypeCount; ++type) {
    state.textures[type] = ReadName(TextureBindingQuery(type), "GetCurrentTexture: ");
  }
  gl::GLint viewport[4] = {0, 0, 0, 0};
  gl::glGetIntegerv(gl::VIEWPORT, viewport);
  state.viewport = glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]);
  state.vertexArray = ReadName(gl::VERTEX_ARRAY_BINDING, "GetCurrentVertexArray: ");
  state.blendSrc = ReadFactor(gl::BLEND_SRC, "Unable to get src factor");
  state.blendDst = ReadFactor(gl::BLEND_DST, "Unable to get dst factor");
  return state;
}

}  // namespace Quor
