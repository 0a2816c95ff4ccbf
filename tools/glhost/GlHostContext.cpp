#include "tools/glhost/GlHostContext.h"

#include "render/gl/GlLoader.h"

namespace QuorGlHost {
namespace gl = Quor::gl;

// The OpenGL functions go through the module's own loader: it finds them in
// the system's opengl32 the way any engine's loader does.
GlHostContext::GlHostContext() : window_("QuorGlHostWindow", "quor-gl-host", 64, 64), dc_(window_.deviceContext()) {
  context_ = gl::wglCreateContext(dc_);
  if (context_ == nullptr) FailedStep("wglCreateContext");
  makeCurrent();
}

void GlHostContext::makeCurrent() {
  if (!gl::wglMakeCurrent(dc_, context_)) FailedStep("wglMakeCurrent");
}

GlHostContext::~GlHostContext() {
  try {
    if (context_ != nullptr) {
      gl::wglMakeCurrent(nullptr, nullptr);
      gl::wglDeleteContext(context_);
    }
  } catch (...) {
    // The process ends next; nothing to report to.
  }
}

std::string GlHostContext::version() const {
  const auto* text = reinterpret_cast<const char*>(gl::glGetString(gl::VERSION));
  return text != nullptr ? text : "";
}

}  // namespace QuorGlHost
