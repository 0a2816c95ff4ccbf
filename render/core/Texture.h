// The common base of backend textures: size, the refs handed out, the render
// texture that owns it, and the record of the last upload.
#pragma once

#include <cstdint>
#include <memory>

#include "common/platform/Optional.h"
#include "render/core/ITexture.h"

namespace Quor {

class Texture : public ITexture {
 public:
  explicit Texture(std::shared_ptr<IRenderingBackend> backend) : ITexture(std::move(backend)) {}
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  glm::ivec2 size() const override;
  IRenderTarget* getRenderTexture() const override;
  void updateFromImage(const Image& image) override;
  void updateFromImage(Image&& image) override;
  void updateFromEncodedImage(std::span<const uint8_t> data) override;

  // Set once, by the render texture, the first time its colour texture is
  // asked for through it.
  void setOwner(std::weak_ptr<IRenderTarget> owner) { owner_ = std::move(owner); }
  bool hasOwner() const noexcept { return !owner_.expired(); }

 protected:
  void setSize(glm::ivec2 size) noexcept { size_ = size; }
  glm::ivec2 storedSize() const noexcept { return size_; }

 private:
  friend class TextureRef;
  struct UploadRecord {
    int32_t imageFormat = 0;
    uint64_t layerCount = 0;
  };

  // Both update forms: decides recreate, uploads, records the upload.
  void uploadTracked(Image& image, bool releaseAfter);

  glm::ivec2 size_{0, 0};
  TextureRef* refs_ = nullptr;  // head of the list of live refs
  std::weak_ptr<IRenderTarget> owner_;
  Optional<UploadRecord> lastUpload_;
};

}  // namespace Quor
