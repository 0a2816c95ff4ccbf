// One operation's use of the backend's context. Every GL use of the backend
// is a function of a GlContext handed to the backend's runner, which makes
// the context current first (own context) or re-reads the host's bindings
// (host context). The setters issue a GL call only when the value changes
// from the tracked one.
#pragma once

#include <glm/vec4.hpp>

#include "render/gl/GlDefs.h"
#include "render/gl/GlState.h"

namespace Quor {

class Backend_OGL;

class GlContext {
 public:
  GlContext(Backend_OGL& backend, GlState& tracked, GlState& desired)
      : backend_(backend), tracked_(tracked), desired_(desired) {}

  Backend_OGL& backend() const noexcept { return backend_; }
  const GlState& tracked() const noexcept { return tracked_; }
  GlState& desired() noexcept { return desired_; }

  void bindFramebuffer(gl::GLuint framebuffer);
  void bindTexture(int32_t type, gl::GLuint texture);
  void useProgram(gl::GLuint program);
  void bindVertexArray(gl::GLuint vertexArray);
  void setViewport(glm::ivec4 viewport);
  void setBlendFunc(gl::GLenum source, gl::GLenum destination);
  void setBlendEnabled(bool enabled);
  // Every setter with the record's value.
  void apply(const GlState& state);
  void applyDesired() { apply(desired_); }
  // A binding made behind the setters' back (a type probe): the tracked
  // state follows it.
  void noteTextureBound(int32_t type, gl::GLuint texture) noexcept { tracked_.textures[type] = texture; }

 private:
  Backend_OGL& backend_;
  GlState& tracked_;
  GlState& desired_;
};

}  // namespace Quor
