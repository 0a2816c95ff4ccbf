/*
 * Describes pixel formats and copes with values outside the enumeration, each function in its own
 * way: a false result, an exception or a printed number.
 */
#include "render/image/ImageFormat.h"

#include "common/errors/ThrowStream.h"

namespace Quor {

// Relies on the enumerators running without gaps from 0 to DXT1; a format added after DXT1 must
// become the new upper limit.
bool IsImageFormat(ImageFormat format) noexcept {
  return static_cast<int32_t>(format) >= 0 && static_cast<int32_t>(format) <= static_cast<int32_t>(ImageFormat::DXT1);
}

uint32_t BitsPerPixel(ImageFormat format) {
  switch (format) {
    case ImageFormat::R8:
      return 8;
    case ImageFormat::RGB8:
    case ImageFormat::BGR8:
      return 24;
    case ImageFormat::RGBA8:
    case ImageFormat::BGRA8:
      return 32;
    case ImageFormat::DXT1:
      // A block of 8 bytes covers 16 pixels, so 64 / 16 bits each.
      return 4;
  }
  ThrowStream("invalid pixel format").raise();
}

std::string ToString(ImageFormat format) {
  switch (format) {
    case ImageFormat::R8:
      return "ImageFormat::R8";
    case ImageFormat::RGB8:
      return "ImageFormat::RGB8";
    case ImageFormat::BGR8:
      return "ImageFormat::BGR8";
    case ImageFormat::RGBA8:
      return "ImageFormat::RGBA8";
    case ImageFormat::BGRA8:
      return "ImageFormat::BGRA8";
    case ImageFormat::DXT1:
      return "ImageFormat::DXT1";
  }
  return "ImageFormat(" + std::to_string(static_cast<int32_t>(format)) + ")";
}

}  // namespace Quor
