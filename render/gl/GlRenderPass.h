// A pass of the OpenGL backend into a framebuffer: a render texture's, or a
// window's default framebuffer, whose pass presents (swaps) after drawing.
#pragma once

#include <functional>

#include <glm/mat4x4.hpp>

#include "render/core/IRenderPass.h"
#include "render/gl/Base_OGL.h"
#include "render/gl/GlResource.h"

namespace Quor {

class GlContext;

class GlRenderPass : public IRenderPass, public Base_OGL {
 public:
  GlRenderPass(std::shared_ptr<IRenderingBackend> backend, std::shared_ptr<IRenderTarget> target, Backend_OGL& ogl,
               GlResource framebuffer, std::function<void()> present);

  PassWait execute(bool clear, bool wantFence) override;

  // A camera viewport (left, top, right, bottom; y down) as a GL viewport
  // (x, y, width, height; y up) in a target `height` pixels high.
  static glm::ivec4 FlipViewport(glm::ivec4 rect, int height) noexcept;

 private:
  void drawEntity(GlContext& context, IEntity& entity, const glm::mat4& parent, const glm::mat4& viewProjection,
                  uint32_t layerMask);

  GlResource framebuffer_;
  std::function<void()> present_;
};

}  // namespace Quor
