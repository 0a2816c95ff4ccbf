/*
 * Filters state changes before they reach OpenGL: a setter returns early when the tracked record
 * already holds the value, otherwise it makes the call and then updates the record. This works
 * only while the record matches the real context. apply() runs a whole record through the same
 * setters, so only the differences cost a GL call.
 */
#include "render/gl/GlContext.h"

#include "render/gl/GlLoader.h"

namespace Quor {

void GlContext::bindFramebuffer(gl::GLuint framebuffer) {
  if (tracked_.framebuffer == framebuffer) return;
  gl::glBindFramebuffer(gl::FRAMEBUFFER, framebuffer);
  // Written after the call: the wrapper throws when its entry point can't be resolved, and the
  // record then still holds the old binding.
  tracked_.framebuffer = framebuffer;
}

// `type` also indexes the tracked array, so it must lie in 0 to kTextureTypeCount - 1.
void GlContext::bindTexture(int32_t type, gl::GLuint texture) {
  const gl::GLenum target = TextureTarget(type);
  if (tracked_.textures[type] == texture) return;
  gl::glBindTexture(target, texture);
  tracked_.textures[type] = texture;
}

void GlContext::useProgram(gl::GLuint program) {
  if (tracked_.program == program) return;
  gl::glUseProgram(program);
  tracked_.program = program;
}

void GlContext::bindVertexArray(gl::GLuint vertexArray) {
  if (tracked_.vertexArray == vertexArray) return;
  gl::glBindVertexArray(vertexArray);
  tracked_.vertexArray = vertexArray;
}

void GlContext::setViewport(glm::ivec4 viewport) {
  if (tracked_.viewport == viewport) return;
  gl::glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
  tracked_.viewport = viewport;
}

void GlContext::setBlendFunc(gl::GLenum source, gl::GLenum destination) {
  // Skipped only when both factors match, as one glBlendFunc call sets the pair.
  if (tracked_.blendSrc == source && tracked_.blendDst == destination) return;
  gl::glBlendFunc(source, destination);
  tracked_.blendSrc = source;
  tracked_.blendDst = destination;
}

void GlContext::setBlendEnabled(bool enabled) {
  if (tracked_.blendEnabled == enabled) return;
  if (enabled) {
    gl::glEnable(Capability(kCapabilityBlend));
  } else {
    gl::glDisable(Capability(kCapabilityBlend));
  }
  tracked_.blendEnabled = enabled;
}

void GlContext::apply(const GlState& state) {
  // Copied first: `state` may be the desired record, which the setters do
  // not touch, or a saved one.
  const GlState wanted = state;
  setBlendEnabled(wanted.blendEnabled);
  bindFramebuffer(wanted.framebuffer);
  useProgram(wanted.program);
  for (int32_t type = 0; type < kTextureTypeCount; ++type) bindTexture(type, wanted.textures[type]);
  setViewport(wanted.viewport);
  bindVertexArray(wanted.vertexArray);
  // Set even with blending off, so that a later enable finds the wanted factors.
  setBlendFunc(wanted.blendSrc, wanted.blendDst);
}

}  // namespace Quor
