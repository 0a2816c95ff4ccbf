/*
 * Keeps a descriptor and a strong texture reference together on the heap, so the address given to
 * the base stays fixed for the ref's lifetime.
 */
#include "render/d3d11/TextureRef_D3D.h"

namespace Quor {

TextureRef_D3D::Holder* TextureRef_D3D::makeHolder(ComPtr<ID3D11Texture2D> texture) {
  auto* holder = new Holder;
  holder->descriptor.graphicsAPI = 0;
  // Taken before `texture` is moved from.
  holder->descriptor.texture = texture.get();
  holder->texture = std::move(texture);
  return holder;
}

TextureRef_D3D::TextureRef_D3D(Texture* owner, ComPtr<ID3D11Texture2D> texture)
    : TextureRef_D3D(owner, makeHolder(std::move(texture))) {}

TextureRef_D3D::TextureRef_D3D(Texture* owner, Holder* holder)
    : TextureRef(owner, &holder->descriptor), holder_(holder) {}

TextureRef_D3D::~TextureRef_D3D() = default;

}  // namespace Quor
