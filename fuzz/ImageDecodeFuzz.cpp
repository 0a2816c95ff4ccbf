// Encoded images come from files and from callers of the texture update:
// any bytes must decode or be refused with an exception, never read or
// write outside their buffers.
//
// The first byte picks the way in: the format detection as given, or one
// decoder with its magic put in front, so that the fuzzer spends its time
// past the magic of each format.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "render/image/Image.h"
#include "render/image/ImageDecoders.h"

namespace {

std::vector<uint8_t> WithMagic(const char* magic, size_t length, const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(magic, magic + length);
  bytes.insert(bytes.end(), data, data + size);
  return bytes;
}

// Touches every byte the decoder claims to hold, so a short layer shows up.
void TouchLayers(const Quor::Image& image) {
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < image.layerCount(); ++i) {
    const uint8_t* layer = image.layer(i);
    for (uint64_t b = 0; b < image.layerBytes(); b += 61) sum = sum + layer[b];
    if (image.layerBytes() != 0) sum = sum + layer[image.layerBytes() - 1];
  }
}

}  // namespace

// Undefined behaviour found here ends the run like a memory error does,
// instead of a line in the log of a run that still passes.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 4;
  ++data, --size;
  Quor::Image image;
  try {
    switch (mode) {
      case 0:
        image.decode(std::vector<uint8_t>(data, data + size), false);
        break;
      case 1:
        Quor::DecodePng(WithMagic("\x89PNG\r\n\x1a\n", 8, data, size), image);
        break;
      case 2:
        Quor::DecodeDds(WithMagic("DDS ", 4, data, size), image);
        break;
      default:
        Quor::DecodeBmp(WithMagic("BM", 2, data, size), image);
        break;
    }
    TouchLayers(image);
    if (image.hasPixels() && image.format() != Quor::ImageFormat::DXT1) {
      Quor::Image converted;
      if (image.format() != Quor::ImageFormat::R8) Quor::Image::convert(image, converted, Quor::ImageFormat::RGBA8);
      image.flipVertically();
    }
  } catch (const std::runtime_error&) {
    // A refused file: the expected outcome for most inputs.
  }
  return 0;
}
