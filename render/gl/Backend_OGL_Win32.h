// The OpenGL backend on Win32: on the host's current context, or on a
// context of its own made on a hidden window.
#pragma once

#include "render/core/TextureDescriptors.h"
#include "render/gl/Backend_OGL.h"
#include "render/gl/GlDefs.h"

namespace Quor {

class Backend_OGL_Win32 : public Backend_OGL {
 public:
  // Host-context mode: the descriptor must be an OpenGL one ("Non-gl
  // texture passed to Backend_OGL_APPLE"); no window, no context.
  explicit Backend_OGL_Win32(const QuorPublic::CompositorTexture& hostTexture);
  struct OwnContext {};
  // Own-context mode: a hidden 128 x 128 window and a WGL context on it.
  explicit Backend_OGL_Win32(OwnContext);
  // Empties the program cache first; the own context is deleted last.
  ~Backend_OGL_Win32() override;

  // Never calls wglMakeCurrent in host-context mode.
  void PlatformMakeCurrent() override;
  glm::ivec2 getWindowSize() override;
  void PlatformReleaseCurrent() override {}
  void PlatformSwapBuffers() override;
  void fillGlTextureInfo(Quor_GLTexture& info) override { (void)info; }

  gl::WglDc deviceContext() const noexcept { return dc_; }
  gl::WglContext renderingContext() const noexcept { return context_; }

 private:
  // The window of the own context: "QuorHidden", 128 x 128, hidden.
  static std::unique_ptr<IWindow> HiddenWindow();
  void createOwnContext();
  void releaseOwnContext() noexcept;

  gl::WglDc dc_ = nullptr;
  gl::WglContext context_ = nullptr;
};

}  // namespace Quor
