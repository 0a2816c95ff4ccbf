// Presents a texture to outside code as a public descriptor. The descriptor
// lives inside the ref and stays readable after the texture dies (the
// texture pointer is then null).
#pragma once

#include "render/core/TextureDescriptors.h"

namespace Quor {

class Texture;

class TextureRef {
 public:
  TextureRef(Texture* texture, QuorPublic::CompositorTexture* descriptor);
  virtual ~TextureRef();
  TextureRef(const TextureRef&) = delete;
  TextureRef& operator=(const TextureRef&) = delete;

  const QuorPublic::CompositorTexture* descriptor() const noexcept { return descriptor_; }
  // Null once the texture has died.
  Texture* texture() const noexcept { return texture_; }

 private:
  friend class Texture;
  TextureRef* next_ = nullptr;
  Texture* texture_ = nullptr;
  QuorPublic::CompositorTexture* descriptor_ = nullptr;
};

}  // namespace Quor
