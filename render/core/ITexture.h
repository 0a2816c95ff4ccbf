// A texture of a backend, as the rest of the module sees it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <glm/vec2.hpp>

#include "render/core/IBase.h"

namespace Quor {

class Image;
class IRenderTarget;
class TextureRef;

class ITexture : public IBase {
 public:
  using IBase::IBase;
  virtual ~ITexture() = default;

  // A native texture exists.
  virtual bool isValid() const = 0;
  // A public descriptor of this texture for outside code.
  virtual std::unique_ptr<TextureRef> makeRef() = 0;
  // The stored size when valid, else (0, 0).
  virtual glm::ivec2 size() const = 0;
  // The render texture whose colour texture this is; null for plain textures.
  virtual IRenderTarget* getRenderTexture() const = 0;
  // Uploads an image that the caller keeps.
  virtual void updateFromImage(const Image& image) = 0;
  // Uploads an image handed over; its pixels are released after the upload.
  virtual void updateFromImage(Image&& image) = 0;
  // Decodes an encoded file (PNG, BMP, DDS) and uploads it.
  virtual void updateFromEncodedImage(std::span<const uint8_t> data) = 0;
  // The backend's upload: recreate builds new storage, else the existing
  // storage is updated in place.
  virtual void upload(Image& image, bool releaseAfter, bool recreate) = 0;
};

}  // namespace Quor
