// The default framebuffer of the backend's window. Its size follows the
// window's client size; a pass into it presents by swapping.
#pragma once

#include "render/core/IRenderTarget.h"
#include "render/gl/Base_OGL.h"

namespace Quor {

class GlBackbuffer : public IRenderTarget, public Base_OGL {
 public:
  GlBackbuffer(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl);

  using IRenderTarget::createRenderPass;
  std::unique_ptr<IRenderPass> createRenderPass() override;
  glm::ivec2 preferredSize(glm::ivec2 current) override;
};

}  // namespace Quor
