// A pass into a Direct3D render texture. Private to the Direct3D backend.
#pragma once

#include <glm/mat4x4.hpp>

#include "render/d3d11/D3D11RenderPass.h"

namespace Quor {

class Backend_D3D;
class IEntity;

class D3D11RenderTexturePass : public D3D11RenderPass {
 public:
  D3D11RenderTexturePass(std::shared_ptr<IRenderingBackend> backend, std::shared_ptr<IRenderTarget> target,
                         ComPtr<ID3D11Device> device, ComPtr<ID3D11DeviceContext> context,
                         ID3D11RenderTargetView* view);

  PassWait execute(bool clear, bool wantFence) override;
  ID3D11RenderTargetView* renderTargetView() const override { return view_.get(); }

 private:
  // One entity that the walk draws, with the checks that it is this backend's.
  void drawEntity(Backend_D3D& backend, IEntity& entity, const glm::mat4& mvp, const glm::mat4& model);

  ComPtr<ID3D11RenderTargetView> view_;
};

}  // namespace Quor
