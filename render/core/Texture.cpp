/*
 * Keeps the part of a texture that does not depend on the graphics interface: an intrusive list of
 * live refs, a weak link to the owning render texture, and a record of the last upload. The update
 * forms all end in uploadTracked, which tells the backend's upload whether the storage can be
 * reused.
 */
#include "render/core/Texture.h"

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/core/IRenderTarget.h"
#include "render/core/TextureRef.h"
#include "render/image/Image.h"

namespace Quor {

Texture::~Texture() {
  if (refs_ == nullptr) return;
  LogStream(LogLevel::Error, "Texture destructed with outstanding references!");
  // The refs stay usable: their descriptors (and, for Direct3D, their own
  // strong reference to the native texture) outlive this object.
  for (TextureRef* ref = refs_; ref != nullptr;) {
    // The link is read before it is cleared. A null texture_ makes the ref's own destructor return
    // early instead of walking the list of a dead texture.
    TextureRef* next = ref->next_;
    ref->texture_ = nullptr;
    ref->next_ = nullptr;
    ref = next;
  }
  refs_ = nullptr;
}

glm::ivec2 Texture::size() const { return isValid() ? size_ : glm::ivec2(0, 0); }

// The temporary shared pointer ends with this statement, so the result does not keep the render
// texture alive; the caller must make sure that something else does.
IRenderTarget* Texture::getRenderTexture() const { return owner_.lock().get(); }

void Texture::updateFromImage(const Image& image) {
  if (!image.hasPixels()) ThrowStream("Invalid image").raise();
  // upload leaves an image it is not asked to release untouched.
  uploadTracked(const_cast<Image&>(image), false);
}

void Texture::updateFromImage(Image&& image) {
  if (!image.hasPixels()) ThrowStream("Invalid image").raise();
  Image owned(std::move(image));
  uploadTracked(owned, true);
}

void Texture::updateFromEncodedImage(std::span<const uint8_t> data) {
  Image image;
  image.decode(data, true);
  updateFromImage(std::move(image));
}

void Texture::uploadTracked(Image& image, bool releaseAfter) {
  const int32_t format = static_cast<int32_t>(image.format());
  const uint64_t layers = image.layerCount();
  const ImageSize imageSize = image.size();
  // The first upload has no record and so recreates. After a 256x256 image, another of the same
  // format, layer count and size updates in place, while a 256x128 one recreates.
  const bool sameShape = lastUpload_.has_value() && lastUpload_->imageFormat == format &&
                         lastUpload_->layerCount == layers &&
                         static_cast<uint64_t>(size_.x) == imageSize.width &&
                         static_cast<uint64_t>(size_.y) == imageSize.height;
  upload(image, releaseAfter, !sameShape);
  lastUpload_ = UploadRecord{format, layers};
}

}  // namespace Quor
