// A context as a host engine makes one (quor-gl-host's: a hidden window, a
// pixel format on its device context and a WGL context), made current on
// the calling thread. Where it cannot be made, available() is false and
// says why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/gl/GlDefs.h"
#include "tools/glhost/GlHostContext.h"

namespace QuorTest {

class GlTestContext {
 public:
  GlTestContext();
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  bool available() const noexcept { return host_ != nullptr; }
  const std::string& why() const noexcept { return why_; }

  void makeCurrent() { host_->makeCurrent(); }
  // Makes no context current on the calling thread.
  static void releaseCurrent();
  static Quor::gl::WglContext current();
  Quor::gl::WglContext context() const noexcept { return host_->context(); }
  // Another context on the same window, for tests that switch.
  Quor::gl::WglContext makeSecondContext();

  // A texture of `target` (GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE) with
  // RGBA8 rows, row 0 first; left bound to its target.
  static Quor::gl::GLuint makeTexture(Quor::gl::GLenum target, int width, int height,
                                      const std::vector<uint32_t>& rows);
  // glScissor and glCullFace of the host's context.
  static void scissor(int x, int y, int width, int height);
  static void cullFace(Quor::gl::GLenum faces);
  // The RGBA8 rows of the framebuffer's colour, row 0 first.
  static std::vector<uint32_t> readFramebuffer(Quor::gl::GLuint framebuffer, int width, int height);

 private:
  std::unique_ptr<QuorGlHost::GlHostContext> host_;
  std::vector<Quor::gl::WglContext> others_;
  std::string why_;
};

}  // namespace QuorTest
