// A Direct3D texture: the native texture (null until the first upload for an
// empty texture), its shader-resource view and its sampler.
#pragma once

#include <d3d11.h>

#include "render/core/Texture.h"
#include "render/d3d11/Base_D3D.h"

namespace Quor {

class Texture_D3D : public Texture, public Base_D3D {
 public:
  // Around `texture` (strong), or empty when it is null.
  Texture_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
              ComPtr<ID3D11DeviceContext> context, ComPtr<ID3D11Texture2D> texture);

  bool isValid() const override { return static_cast<bool>(texture_); }
  std::unique_ptr<TextureRef> makeRef() override;
  void upload(Image& image, bool releaseAfter, bool recreate) override;

  ID3D11Texture2D* texture() const noexcept { return texture_.get(); }
  ID3D11ShaderResourceView* shaderResourceView() const noexcept { return view_.get(); }
  // Before the view is sampled: an sRGB texture's bytes are copied into the
  // UNORM twin the view sees (ByteTwins_D3D.h); nothing for other textures.
  void prepareForSampling(ID3D11DeviceContext* context) const;
  ID3D11SamplerState* sampler() const noexcept { return sampler_.get(); }

  // The view format of a texture format: typeless formats get a typed view.
  static DXGI_FORMAT ViewFormat(DXGI_FORMAT textureFormat) noexcept;

 private:
  void createView(DXGI_FORMAT format, bool cube);

  ComPtr<ID3D11SamplerState> sampler_;
  ComPtr<ID3D11Texture2D> texture_;
  ComPtr<ID3D11ShaderResourceView> view_;
  ComPtr<ID3D11Texture2D> twin_;  // the sRGB texture's UNORM twin, or null
};

}  // namespace Quor
