// A Direct3D render texture: an RGBA8 texture with a render-target view,
// shared through its legacy shared handle when made so. Never lockable.
#pragma once

#include <d3d11.h>

#include "render/core/RenderTextureBase.h"
#include "render/core/SharedTextureAccess.h"
#include "render/d3d11/Base_D3D.h"

namespace Quor {

class RenderTexture_D3D : public RenderTextureBase, public Base_D3D {
 public:
  // A new texture; shared unless access is None ("Invalid " + the printed
  // access for a value outside the enum).
  static std::shared_ptr<RenderTexture_D3D> create(std::shared_ptr<IRenderingBackend> backend,
                                                   ComPtr<ID3D11Device> device, ComPtr<ID3D11DeviceContext> context,
                                                   int32_t width, int32_t height, SharedTextureAccess access);
  // The texture another process shared, by the handle in `info`.
  static std::shared_ptr<RenderTexture_D3D> open(std::shared_ptr<IRenderingBackend> backend,
                                                 ComPtr<ID3D11Device> device, ComPtr<ID3D11DeviceContext> context,
                                                 const SharedTextureInfo& info, SharedTextureAccess access);

  RenderTexture_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                    ComPtr<ID3D11DeviceContext> context, ComPtr<ID3D11Texture2D> texture,
                    Optional<SharedTextureInfo> sharedInfo);

  using IRenderTarget::createRenderPass;
  std::unique_ptr<IRenderPass> createRenderPass() override;

  ID3D11RenderTargetView* renderTargetView() const noexcept { return view_.get(); }
  ID3D11Texture2D* texture() const noexcept { return texture_.get(); }

 private:
  ComPtr<ID3D11Texture2D> texture_;
  ComPtr<ID3D11RenderTargetView> view_;
};

}  // namespace Quor
