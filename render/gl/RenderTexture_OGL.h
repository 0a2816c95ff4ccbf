// An OpenGL render texture: an RGBA8 colour texture with a framebuffer. A
// shared one is a Direct3D texture seen through interop; it is lockable, and
// a pass locks it around its draw.
#pragma once

#include "render/core/RenderTextureBase.h"
#include "render/gl/Base_OGL.h"
#include "render/gl/GlResource.h"

namespace Quor {

class RenderTexture_OGL : public RenderTextureBase, public Base_OGL {
 public:
  // `interop` is null for a texture that is not shared.
  RenderTexture_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl,
                    std::shared_ptr<ITexture> colorTexture, GlResource framebuffer, glm::ivec2 size,
                    Optional<SharedTextureInfo> sharedInfo, std::unique_ptr<RenderTextureInterop> interop);
  // Deletes the framebuffer on the context; failures are logged.
  ~RenderTexture_OGL() override;

  using IRenderTarget::createRenderPass;
  std::unique_ptr<IRenderPass> createRenderPass() override;

  const GlResource& framebuffer() const noexcept { return framebuffer_; }

 private:
  GlResource framebuffer_;
};

}  // namespace Quor
