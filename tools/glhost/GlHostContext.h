// The window and context of quor-gl-host, made as an OpenGL engine makes
// them: a hidden window, a pixel format on its device context, a WGL
// context current on the calling thread for the host's life.
#pragma once

#include <string>

#include "tools/glhost/GlHostWindow.h"

#include "render/gl/GlDefs.h"

namespace QuorGlHost {

class GlHostContext {
 public:
  // Throws std::runtime_error naming the step that failed.
  GlHostContext();
  ~GlHostContext();
  GlHostContext(const GlHostContext&) = delete;
  GlHostContext& operator=(const GlHostContext&) = delete;

  // The context's GL_VERSION string.
  std::string version() const;
  // Makes this context current on the calling thread again.
  void makeCurrent();
  Quor::gl::WglDc deviceContext() const noexcept { return dc_; }
  Quor::gl::WglContext context() const noexcept { return context_; }

 private:
  GlHostWindow window_;
  Quor::gl::WglDc dc_ = nullptr;
  Quor::gl::WglContext context_ = nullptr;
};

}  // namespace QuorGlHost
