/*
 * Ties a colour texture to the framebuffer that draws into it and hands out passes for it. An
 * owned framebuffer is deleted with the object, on the backend's context; a borrowed one is left
 * alone.
 */
#include "render/gl/RenderTexture_OGL.h"

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "render/gl/Backend_OGL.h"
#include "render/gl/GlLoader.h"
#include "render/gl/GlRenderPass.h"

namespace Quor {

// Whether there is an interop decides if the base is lockable. That test runs in the initializer
// list, before the body moves the pointer away.
RenderTexture_OGL::RenderTexture_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl,
                                     std::shared_ptr<ITexture> colorTexture, GlResource framebuffer, glm::ivec2 size,
                                     Optional<SharedTextureInfo> sharedInfo,
                                     std::unique_ptr<RenderTextureInterop> interop)
    : RenderTextureBase(std::move(backend), size, interop != nullptr), Base_OGL(ogl), framebuffer_(framebuffer) {
  setColorTexture(std::move(colorTexture));
  if (sharedInfo) setSharedInfo(*sharedInfo);
  setInterop(std::move(interop));
}

RenderTexture_OGL::~RenderTexture_OGL() {
  if (!framebuffer_.name || !framebuffer_.owned) return;
  try {
    const gl::GLuint name = *framebuffer_.name;
    ogl().onContext([&](GlContext& context) {
      // Unbound first, so the tracked state never names a deleted object.
      if (context.tracked().framebuffer == name) context.bindFramebuffer(0);
      gl::glDeleteFramebuffers(1, &name);
    });
  } catch (...) {
    // An exception must not leave a destructor, so a failure ends in the log.
    LogStream(LogLevel::Error, "Unable to delete GL framebuffer: ") << CurrentExceptionText();
  }
}

// The null present callback makes the pass end with a fence if one is wanted. The pass shares
// ownership of this texture, which must therefore itself be held by a shared_ptr.
std::unique_ptr<IRenderPass> RenderTexture_OGL::createRenderPass() {
  // An interop texture (the lockable kind) has Direct3D's rows.
  return std::make_unique<GlRenderPass>(backendPtr(), shared_from_this(), ogl(), framebuffer_, nullptr, lockable());
}

}  // namespace Quor
