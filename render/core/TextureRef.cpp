/*
 * Links a ref at the head of its texture's list and unlinks it on destruction, unless the texture
 * died first and cleared the pointer.
 */
#include "render/core/TextureRef.h"

#include "render/core/Texture.h"

namespace Quor {

TextureRef::TextureRef(Texture* texture, QuorPublic::CompositorTexture* descriptor)
    : texture_(texture), descriptor_(descriptor) {
  if (texture_ != nullptr) {
    next_ = texture_->refs_;
    texture_->refs_ = this;
  }
}

TextureRef::~TextureRef() {
  if (texture_ == nullptr) return;
  // link addresses the pointer that leads to the current ref, so removing the head needs no
  // special case.
  for (TextureRef** link = &texture_->refs_; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

}  // namespace Quor
