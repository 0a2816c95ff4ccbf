/*
 * Turns files, decoded images and decoder failures into plain values that tests can compare. A
 * test finds the data folder, reads a file into bytes and passes them to DecodeError, which fills
 * the image or returns the failure's text. After a successful decode ToRgba gives the pixels as
 * packed RGBA8. It expands DXT1 with the block decoder here and reorders the channels of the other
 * formats pixel by pixel. No state is kept between calls.
 */
#include "tests/image/TestImages.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace QuorTest {

std::optional<std::filesystem::path> ImageDataDir() {
  // The build names the folder (QUOR_IMAGE_TEST_DATA, a path of the source
  // tree; the Windows build writes it as Wine sees the Linux root, Z:).
  std::filesystem::path dir(QUOR_IMAGE_TEST_DATA);
  // With an error_code, is_regular_file returns false for a path it can't examine instead of
  // throwing, so that case also ends as "no folder".
  std::error_code error;
  if (!std::filesystem::is_regular_file(dir / "ORACLE.tsv", error)) return std::nullopt;
  return dir;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps Windows from translating line ends inside image data.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

struct Rgb {
  int r, g, b, a;
};

// The top bits are repeated in the low ones so that the full range is reached: red 31 gives 248 |
// 7 = 255, and red 16 gives 128 | 4 = 132.
Rgb Widen565(uint16_t c) {
  const int r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
  return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2, 255};
}

// `blocks` must hold 8 bytes for each 4 x 4 block, with partial blocks counted as whole ones
// (width 5 takes two), and `out` must already have width x height x 4 bytes.
void DecodeBc1(const uint8_t* blocks, uint64_t width, uint64_t height, std::vector<uint8_t>& out) {
  const uint64_t blocksWide = (width + 3) / 4;
  const uint64_t blocksHigh = (height + 3) / 4;
  for (uint64_t by = 0; by < blocksHigh; ++by) {
    for (uint64_t bx = 0; bx < blocksWide; ++bx) {
      const uint8_t* block = blocks + (by * blocksWide + bx) * 8;
      const uint16_t c0 = uint16_t(block[0] | block[1] << 8);
      const uint16_t c1 = uint16_t(block[2] | block[3] << 8);
      const uint32_t indices = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 |
                               uint32_t(block[7]) << 24;
      Rgb palette[4] = {Widen565(c0), Widen565(c1), {}, {}};
      const Rgb& p0 = palette[0];
      const Rgb& p1 = palette[1];
      // The order of the packed colours selects the mode. If c0 is greater, the other two entries
      // are blends at thirds: 255 and 0 give 170 and 85. Otherwise, equal values included, there
      // is one midpoint (127) and a fully transparent black.
      if (c0 > c1) {
        palette[2] = {(2 * p0.r + p1.r) / 3, (2 * p0.g + p1.g) / 3, (2 * p0.b + p1.b) / 3, 255};
        palette[3] = {(p0.r + 2 * p1.r) / 3, (p0.g + 2 * p1.g) / 3, (p0.b + 2 * p1.b) / 3, 255};
      } else {
        palette[2] = {(p0.r + p1.r) / 2, (p0.g + p1.g) / 2, (p0.b + p1.b) / 2, 255};
        palette[3] = {0, 0, 0, 0};
      }
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          const uint64_t px = bx * 4 + x, py = by * 4 + y;
          // Blocks at the right and bottom edges can reach past the image; those texels have no
          // place in `out`.
          if (px >= width || py >= height) continue;
          // Two bits per texel, row by row from the lowest bit: x = 1, y = 2 is at bit 18.
          const Rgb& c = palette[indices >> (2 * (4 * y + x)) & 3];
          uint8_t* texel = out.data() + (py * width + px) * 4;
          texel[0] = uint8_t(c.r), texel[1] = uint8_t(c.g), texel[2] = uint8_t(c.b), texel[3] = uint8_t(c.a);
        }
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> ToRgba(const Quor::Image& image, size_t layer, bool ignoreAlpha) {
  using Quor::ImageFormat;
  const uint64_t width = image.size().width, height = image.size().height;
  std::vector<uint8_t> out(width * height * 4);
  const uint8_t* pixels = image.layer(layer);
  // ignoreAlpha has no effect here: transparent DXT1 texels keep alpha 0.
  if (image.format() == ImageFormat::DXT1) {
    DecodeBc1(pixels, width, height, out);
    return out;
  }
  // Source rows are stepped by the image's own pitch, while the output rows are packed.
  const uint64_t pitch = image.rowPitch();
  for (uint64_t y = 0; y < height; ++y) {
    for (uint64_t x = 0; x < width; ++x) {
      const uint8_t* in = pixels + y * pitch;
      uint8_t* texel = out.data() + (y * width + x) * 4;
      switch (image.format()) {
        case ImageFormat::R8:
          texel[0] = texel[1] = texel[2] = in[x], texel[3] = 255;
          break;
        case ImageFormat::RGB8:
          texel[0] = in[3 * x], texel[1] = in[3 * x + 1], texel[2] = in[3 * x + 2], texel[3] = 255;
          break;
        case ImageFormat::BGR8:
          texel[0] = in[3 * x + 2], texel[1] = in[3 * x + 1], texel[2] = in[3 * x], texel[3] = 255;
          break;
        case ImageFormat::RGBA8:
          texel[0] = in[4 * x], texel[1] = in[4 * x + 1], texel[2] = in[4 * x + 2];
          texel[3] = ignoreAlpha ? 255 : in[4 * x + 3];
          break;
        case ImageFormat::BGRA8:
          texel[0] = in[4 * x + 2], texel[1] = in[4 * x + 1], texel[2] = in[4 * x];
          texel[3] = ignoreAlpha ? 255 : in[4 * x + 3];
          break;
        default:
          throw std::runtime_error("no RGBA form for " + Quor::ToString(image.format()));
      }
    }
  }
  return out;
}

// Passes true so that a failure arrives as an exception. Exceptions not derived from
// std::exception go through to the caller.
std::string DecodeError(Quor::Image& image, const std::vector<uint8_t>& bytes) {
  try {
    image.decode(bytes, true);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(decoded)";
}

}  // namespace QuorTest
