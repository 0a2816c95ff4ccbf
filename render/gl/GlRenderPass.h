// A pass of the OpenGL backend into a framebuffer: a render texture's, or a
// window's default framebuffer, whose pass presents (swaps) after drawing.
//
// A target that is a Direct3D texture seen through interop shares its rows
// with Direct3D, where row 0 is the top of the image; OpenGL puts row 0 at
// the bottom. A pass into such a target draws upside down in OpenGL's terms
// (a vertical flip of the clip space, and viewports counted from the top),
// so the Direct3D side, the compositor, sees the image the way up that the
// Direct3D backend's passes give it.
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
               GlResource framebuffer, std::function<void()> present, bool direct3DRows = false);

  PassWait execute(bool clear, bool wantFence) override;

  // A camera viewport (left, top, right, bottom; y down) as a GL viewport
  // (x, y, width, height; y up) in a target `height` pixels high.
  static glm::ivec4 FlipViewport(glm::ivec4 rect, int height) noexcept;
  // The same for a target whose row 0 is the top (Direct3D's rows).
  static glm::ivec4 TopDownViewport(glm::ivec4 rect) noexcept;

 private:
  // One entity that the walk draws, with the checks that it is this backend's.
  void drawEntity(GlContext& context, IEntity& entity, const glm::mat4& mvp);

  GlResource framebuffer_;
  std::function<void()> present_;
  bool direct3DRows_;
};

}  // namespace Quor
