// The pixel formats of decoded images and the bits per pixel that fix their
// row length.
#pragma once

#include <cstdint>
#include <string>

namespace Quor {

enum class ImageFormat : int32_t {
  R8 = 0,     // one 8-bit channel
  RGB8 = 1,   // 8-bit R, G, B
  BGR8 = 2,   // 8-bit B, G, R
  RGBA8 = 3,  // 8-bit R, G, B, A
  BGRA8 = 4,  // 8-bit B, G, R, A
  DXT1 = 5,   // BC1 blocks of 4x4 pixels, 8 bytes each
};

// 8, 24, 24, 32, 32, 4; any other value raises "invalid pixel format".
uint32_t BitsPerPixel(ImageFormat format);

// Whether the value is one of the formats above.
bool IsImageFormat(ImageFormat format) noexcept;

// "ImageFormat::RGBA8"; a value not listed prints as "ImageFormat(" + the
// decimal value + ")".
std::string ToString(ImageFormat format);

}  // namespace Quor
