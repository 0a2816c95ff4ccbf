// A Direct3D texture presented as a Quor_DX11Texture. The ref holds its own
// strong reference, so the native texture outlives a Texture_D3D that dies
// first.
#pragma once

#include <d3d11.h>

#include <memory>

#include "render/core/TextureRef.h"
#include "render/d3d11/ComPtr.h"

namespace Quor {

class TextureRef_D3D : public TextureRef {
 public:
  TextureRef_D3D(Texture* owner, ComPtr<ID3D11Texture2D> texture);
  ~TextureRef_D3D() override;

 private:
  // Initialised before the base links the ref, the descriptor first: the
  // base keeps a pointer to it.
  struct Holder {
    Quor_DX11Texture descriptor;
    ComPtr<ID3D11Texture2D> texture;
  };
  static Holder* makeHolder(ComPtr<ID3D11Texture2D> texture);
  TextureRef_D3D(Texture* owner, Holder* holder);

  std::unique_ptr<Holder> holder_;
};

}  // namespace Quor
