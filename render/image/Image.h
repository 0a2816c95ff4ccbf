// The in-memory image that every texture upload takes: up to six layers of
// pixels (a cube map's faces in the order +X, -X, +Y, -Y, +Z, -Z), their
// size, row pitch and format, and the decoders that fill it from an encoded
// file held in memory (PNG, uncompressed BMP, DXT1 cube-map DDS).
//
// Failures raise std::runtime_error with the texts the decoders document; an
// image that a failed decode left behind may hold partly filled layers and
// must not be uploaded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "render/image/ImageFormat.h"
#include "render/image/ImageSize.h"

namespace Quor {

class Image {
 public:
  static constexpr size_t kMaxLayers = 6;

  // Releases one layer buffer that the image was handed with adopt(). A
  // deleter that throws ends the process (FatalError("Image Deleter")).
  using Deleter = std::function<void(uint8_t*)>;

  // An empty image: no layers, size (0, 0), format RGB8.
  Image() = default;
  ~Image();
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  // Gives the image `layerCount` (1 to 6, else "invalid number of layers")
  // uninitialised layers of layerBytes() each for `format` and `size`; the
  // row pitch becomes the packed length. Existing buffers are reused when
  // the bytes per layer and the layer count stay the same and no deleter is
  // set, otherwise they are released first. A layer over 4 GiB raises
  // "Image too large: " + the size, before anything is allocated.
  void allocate(ImageFormat format, ImageSize size, size_t layerCount);

  // Takes over buffers that were not allocated here (for example mapped
  // pixels); `deleter` releases each of them. rowPitch 0 means packed. The
  // buffers must hold layerBytes() each.
  void adopt(ImageFormat format, ImageSize size, uint64_t rowPitch, std::span<uint8_t* const> layers,
             Deleter deleter);

  // Releases every layer (through the deleter when one is set); size, pitch
  // and format stay.
  void release() noexcept;

  // The buffer of layer `index`; an index at or beyond the layer count
  // raises "Invalid layer " + index + " of 6".
  uint8_t* layer(size_t index);
  const uint8_t* layer(size_t index) const;

  // The number of leading non-null layers; 0 when the image holds no pixels.
  size_t layerCount() const noexcept;
  bool hasPixels() const noexcept { return layers_[0] != nullptr; }

  ImageFormat format() const noexcept { return format_; }
  // Any value but the six formats raises "invalid image format: " + value.
  void setFormat(ImageFormat format);
  ImageSize size() const noexcept { return size_; }
  // Bytes per row, the packed length when none was given: width x bits per
  // pixel / 8 rounded up. For DXT1 a row of pixels is a quarter of a row of
  // 4x4 blocks, so four times the row pitch is the pitch of a block row.
  uint64_t rowPitch() const;
  // Bytes in each layer: height x row pitch; for DXT1 the whole blocks, so
  // the height counts rounded up to a multiple of 4.
  uint64_t layerBytes() const;
  // layerBytes() of a packed image of that format and size.
  static uint64_t packedLayerBytes(ImageFormat format, ImageSize size);

  // Fills the image from an encoded file in memory. Returns false for an
  // unknown format when throwIfUnknown is false; otherwise an unknown format
  // raises "Unknown image format". Decoding errors always raise.
  bool decode(std::span<const uint8_t> bytes, bool throwIfUnknown);

  // Writes `source` into `target` in `targetFormat` (same size and layer
  // count). A source without pixels raises "Image is invalid"; a pair of
  // formats without a rule raises "Unsupported conversion".
  static void convert(const Image& source, Image& target, ImageFormat targetFormat);

  // Swaps rows top to bottom in every layer (formats R8 to BGRA8); DXT1 is
  // left as it is; any other format raises "invalid pixel format".
  void flipVertically();

 private:
  void releaseLayers() noexcept;

  std::array<uint8_t*, kMaxLayers> layers_{};
  ImageSize size_;
  uint64_t rowPitch_ = 0;
  Deleter deleter_;
  ImageFormat format_ = ImageFormat::RGB8;
};

}  // namespace Quor
