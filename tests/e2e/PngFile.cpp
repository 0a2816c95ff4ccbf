/*
 * Decodes a PNG file through libpng's simplified API into one RGBA8 buffer, reporting failure
 * through the error text and an empty result.
 */
#include "tests/e2e/PngFile.h"

#include <png.h>

#include <cstring>

namespace QuorTest {

std::optional<RgbaImage> ReadPng(const std::filesystem::path& path, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path.string() + ": " + image.message;
    return std::nullopt;
  }
  // Must precede PNG_IMAGE_SIZE, which depends on it: at 4 bytes a pixel, 640 x 360 needs 921600.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    error = path.string() + ": " + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace QuorTest
