/*
 * Owns the layer buffers of an image and keeps them in step with its format, size and row pitch.
 * Layers fill the slots from 0 without gaps, and the first null slot ends the count. Buffers come
 * from allocate, which uses new[], or from adopt, which can bring a deleter; whether deleter_ is
 * set decides how releaseLayers frees them. Copying, allocating and the size queries all rest on
 * PackedPitch and LayerBytesOf, which refuse sizes that would overflow.
 */
#include "render/image/Image.h"

#include <cstring>
#include <utility>

#include "common/errors/ErrorChecks.h"
#include "common/errors/ThrowStream.h"

namespace Quor {

namespace {

// The largest layer an image holds: 4 GiB, four times a 16384 x 16384 RGBA8
// texture, the largest that Direct3D 11 makes. A size beyond it is refused
// before any allocation is tried.
constexpr uint64_t kMaxLayerBytes = uint64_t(1) << 32;

[[noreturn]] void TooLarge(ImageSize size) { (ThrowStream("Image too large: ") << size).raise(); }

// Packed bytes per row. A DXT1 row counts a quarter of a row of 4x4 blocks
// (8 bytes a block), which is width / 2 for widths that are a multiple of 4
// and keeps whole blocks for the others.
uint64_t PackedPitch(ImageFormat format, ImageSize size) {
  // Width 6 counts as two blocks and gives 4; four such rows make the 16 bytes of a block row.
  // Dividing before rounding up keeps even the largest width from overflowing.
  if (format == ImageFormat::DXT1) return (size.width / 4 + (size.width % 4 != 0)) * 2;
  const uint64_t bits = BitsPerPixel(format);
  // Bounds the width before the multiplication, which could otherwise wrap and yield a small
  // pitch.
  if (size.width > kMaxLayerBytes) TooLarge(size);
  return (size.width * bits + 7) / 8;
}

uint64_t LayerBytesOf(ImageFormat format, ImageSize size, uint64_t pitch) {
  uint64_t rows = size.height;
  if (format == ImageFormat::DXT1) {
    // Without this bound a height just below 2^64 would round up to 0 rows and pass as an empty
    // layer.
    if (rows > kMaxLayerBytes) TooLarge(size);
    rows = (rows / 4 + (rows % 4 != 0)) * 4;
  }
  // Compares by division because rows * pitch could wrap. A pitch of 0, from width 0, must not
  // become the divisor.
  if (pitch != 0 && rows > kMaxLayerBytes / pitch) TooLarge(size);
  return rows * pitch;
}

}  // namespace

Image::~Image() { releaseLayers(); }

// The member initialisers have already made this an empty image, so the assignment finds nothing
// to release.
Image::Image(const Image& other) { *this = other; }

Image& Image::operator=(const Image& other) {
  if (this == &other) return *this;
  const size_t count = other.layerCount();
  // Handled apart because allocate refuses a layer count of 0.
  if (count == 0) {
    releaseLayers();
    size_ = other.size_;
    rowPitch_ = other.rowPitch_;
    format_ = other.format_;
    return *this;
  }
  allocate(other.format_, other.size_, count);
  // The copy is packed; the source may have a wider pitch.
  const uint64_t sourcePitch = other.rowPitch();
  const uint64_t pitch = rowPitch();
  // Derived from the layer bytes rather than the height, since DXT1 rounds up: a height of 6 is
  // stored as 8 rows.
  const uint64_t rows = pitch == 0 ? 0 : layerBytes() / pitch;
  for (size_t i = 0; i < count; ++i) {
    if (sourcePitch == pitch) {
      std::memcpy(layers_[i], other.layers_[i], layerBytes());
    } else {
      for (uint64_t row = 0; row < rows; ++row) {
        std::memcpy(layers_[i] + row * pitch, other.layers_[i] + row * sourcePitch, pitch);
      }
    }
  }
  return *this;
}

Image::Image(Image&& other) noexcept { *this = std::move(other); }

// Layers and deleter are swapped together, so each buffer stays with the means to free it. The
// buffers held here before pass to the other image, which releases them later.
Image& Image::operator=(Image&& other) noexcept {
  if (this == &other) return *this;
  std::swap(layers_, other.layers_);
  std::swap(size_, other.size_);
  std::swap(rowPitch_, other.rowPitch_);
  std::swap(deleter_, other.deleter_);
  std::swap(format_, other.format_);
  return *this;
}

void Image::releaseLayers() noexcept {
  for (auto& layer : layers_) {
    if (layer == nullptr) continue;
    if (deleter_) {
      try {
        deleter_(layer);
      } catch (...) {
        FatalError("Image Deleter");
      }
    } else {
      delete[] layer;
    }
    layer = nullptr;
  }
  // Must be cleared along with the layers, or buffers that allocate makes later would be handed to
  // the old deleter.
  deleter_ = nullptr;
}

void Image::release() noexcept { releaseLayers(); }

void Image::allocate(ImageFormat format, ImageSize size, size_t layerCount) {
  if (layerCount < 1 || layerCount > kMaxLayers) ThrowStream("invalid number of layers").raise();
  if (!IsImageFormat(format)) (ThrowStream("invalid image format: ") << static_cast<int32_t>(format)).raise();
  const uint64_t pitch = PackedPitch(format, size);
  const uint64_t bytes = LayerBytesOf(format, size, pitch);
  // Compares with the old format, size and pitch, so it has to come before they are overwritten.
  // Going from 4x2 to 2x4 in RGBA8 keeps the 32-byte buffers.
  if (bytes != layerBytes() || deleter_ || layerCount != this->layerCount()) releaseLayers();
  format_ = format;
  size_ = size;
  rowPitch_ = pitch;
  for (size_t i = 0; i < layerCount; ++i) {
    // Even for 0 bytes new[] returns a non-null pointer, so an image of width 0 still counts its
    // layers.
    if (layers_[i] == nullptr) layers_[i] = new uint8_t[bytes];
  }
}

void Image::adopt(ImageFormat format, ImageSize size, uint64_t rowPitch, std::span<uint8_t* const> layers,
                  Deleter deleter) {
  if (layers.empty() || layers.size() > kMaxLayers) ThrowStream("invalid number of layers").raise();
  // Raises for a bad format before the old layers are released.
  setFormat(format);
  releaseLayers();
  size_ = size;
  rowPitch_ = rowPitch;
  for (size_t i = 0; i < layers.size(); ++i) layers_[i] = layers[i];
  // Set last, because releaseLayers clears the deleter.
  deleter_ = std::move(deleter);
}

uint8_t* Image::layer(size_t index) {
  if (index >= layerCount()) (ThrowStream("Invalid layer ") << index << " of " << kMaxLayers).raise();
  return layers_[index];
}

const uint8_t* Image::layer(size_t index) const { return const_cast<Image*>(this)->layer(index); }

size_t Image::layerCount() const noexcept {
  size_t count = 0;
  while (count < kMaxLayers && layers_[count] != nullptr) ++count;
  return count;
}

void Image::setFormat(ImageFormat format) {
  if (!IsImageFormat(format)) (ThrowStream("invalid image format: ") << static_cast<int32_t>(format)).raise();
  format_ = format;
}

uint64_t Image::rowPitch() const { return rowPitch_ != 0 ? rowPitch_ : PackedPitch(format_, size_); }

uint64_t Image::layerBytes() const { return LayerBytesOf(format_, size_, rowPitch()); }

uint64_t Image::packedLayerBytes(ImageFormat format, ImageSize size) {
  return LayerBytesOf(format, size, PackedPitch(format, size));
}

}  // namespace Quor
