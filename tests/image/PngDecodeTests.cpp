// PNG files made here (a small encoder over zlib) and cut from the suite:
// formats, size limits, bit depths, truncation and damage.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/image/Image.h"
#include "render/image/ImageDecoders.h"
#include "tests/image/TestImages.h"
#include "tests/support/LogCapture.h"

namespace {

using Quor::Image;
using Quor::ImageFormat;
using QuorTest::DecodeError;

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Writes the most significant byte first, the byte order PNG uses for its integers: 4096 (0x1000)
// goes out as 00 00 10 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// Appends one whole chunk: length, type, data, CRC. The length counts the data alone, while the
// CRC covers type and data, so `start` is taken after the length has been written. `type` must
// have at least four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A description of a PNG that bytes() turns into a file. Nothing checks the fields against each
// other, so a test can claim sizes or depths that the pixels don't back up. The tests use
// designated initializers, which must follow the declaration order, so reordering the fields
// breaks them.
struct Png {
  uint32_t width = 1;
  uint32_t height = 1;
  uint8_t bitDepth = 8;
  uint8_t colorType = 0;  // grey 0, RGB 2, palette 3, grey+alpha 4, RGBA 6
  std::vector<uint8_t> palette = {};
  std::vector<uint8_t> transparency = {};
  // Rows without their filter bytes; every row is written unfiltered.
  std::vector<uint8_t> pixels = {};

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    // The three zeros are deflate compression, the standard filter set and no interlacing.
    header.insert(header.end(), {bitDepth, colorType, 0, 0, 0});
    Chunk(out, "IHDR", header);
    // PNG wants the palette before tRNS, and both before the first IDAT.
    if (!palette.empty()) Chunk(out, "PLTE", palette);
    if (!transparency.empty()) Chunk(out, "tRNS", transparency);
    std::vector<uint8_t> raw;
    // The row length comes from the data, not from width and depth: eight 1-bit pixels given as
    // {0xAA} make a row of one byte. Without pixels each row is just its filter byte. The check
    // for 0 avoids a division by zero.
    const size_t rowBytes = height == 0 ? 0 : pixels.size() / height;
    for (uint32_t row = 0; row < height; ++row) {
      // Filter type 0 means the row's bytes are stored as they are.
      raw.push_back(0);
      raw.insert(raw.end(), pixels.begin() + row * rowBytes, pixels.begin() + (row + 1) * rowBytes);
    }
    // compressBound gives the largest size the output can need; compress then overwrites
    // packedLength with the size it used, and the buffer is cut to that before it becomes the IDAT
    // data.
    uLongf packedLength = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedLength);
    compress(packed.data(), &packedLength, raw.data(), uLong(raw.size()));
    packed.resize(packedLength);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
  }
};

// A copy of the first layer, so that it can be compared with a vector of expected bytes.
std::vector<uint8_t> Layer(const Image& image) {
  return std::vector<uint8_t>(image.layer(0), image.layer(0) + image.layerBytes());
}

TEST(PngDecode, FormatsByColourTypeAndTransparency) {
  struct Case {
    const char* name;
    Png png;
    ImageFormat format;
    std::vector<uint8_t> pixels = {};
  };
  const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60};
  // Samples of 16 bits keep their high byte: 0x12, 0x34 gives 0x12. Palette pixels are indices, so
  // {1, 0} gives the second colour, then the first. A tRNS chunk shorter than the palette covers
  // its first entries only: with {128}, index 0 gets alpha 128 and index 1 stays at 255.
  const Case cases[] = {
      {"grey", {.width = 2, .colorType = 0, .pixels = {7, 9}}, ImageFormat::R8, {7, 9}},
      {"grey + alpha", {.colorType = 4, .pixels = {7, 100}}, ImageFormat::RGBA8, {7, 7, 7, 100}},
      {"grey, 16 bits", {.bitDepth = 16, .colorType = 0, .pixels = {0x12, 0x34}}, ImageFormat::R8, {0x12}},
      {"rgb", {.colorType = 2, .pixels = {1, 2, 3}}, ImageFormat::RGB8, {1, 2, 3}},
      {"rgba, 16 bits", {.bitDepth = 16, .colorType = 6, .pixels = {1, 0, 2, 0, 3, 0, 4, 0}},
       ImageFormat::RGBA8, {1, 2, 3, 4}},
      {"palette", {.width = 2, .colorType = 3, .palette = palette, .pixels = {1, 0}},
       ImageFormat::RGB8, {40, 50, 60, 10, 20, 30}},
      {"palette + tRNS", {.width = 2, .colorType = 3, .palette = palette, .transparency = {128}, .pixels = {1, 0}},
       ImageFormat::RGBA8, {40, 50, 60, 255, 10, 20, 30, 128}},
      // A tRNS colour of a grey or RGB image becomes alpha too.
      {"grey + tRNS", {.width = 2, .colorType = 0, .transparency = {0, 9}, .pixels = {7, 9}},
       ImageFormat::RGBA8, {7, 7, 7, 255, 9, 9, 9, 0}},
      {"rgb + tRNS", {.width = 2, .colorType = 2, .transparency = {0, 1, 0, 2, 0, 3}, .pixels = {1, 2, 3, 1, 2, 4}},
       ImageFormat::RGBA8, {1, 2, 3, 0, 1, 2, 4, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    // Format and pixels mean nothing after a failed decode, so the test ends here in that case.
    ASSERT_EQ(DecodeError(image, c.png.bytes()), "(decoded)");
    EXPECT_EQ(image.format(), c.format);
    EXPECT_EQ(image.layerCount(), 1u);
    EXPECT_EQ(Layer(image), c.pixels);
  }
}

// Each row has its own value, so an image stored bottom row first would give 3, 2, 1.
TEST(PngDecode, RowsComeTopFirst) {
  Png png{.width = 1, .height = 3, .pixels = {1, 2, 3}};
  Image image;
  ASSERT_EQ(DecodeError(image, png.bytes()), "(decoded)");
  EXPECT_EQ(Layer(image), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PngDecode, SizeAndDepthLimits) {
  struct Case {
    Png png;
    std::string error;
  };
  // Each side is tried at 4096, the largest size accepted, and at 4097. The expected text
  // "(decoded)" marks the cases that must succeed. Depths below 8 are refused for grey and for
  // palette images.
  std::vector<Case> cases = {
      {{.width = 4096, .height = 1, .pixels = std::vector<uint8_t>(4096)}, "(decoded)"},
      {{.width = 1, .height = 4096, .pixels = std::vector<uint8_t>(4096)}, "(decoded)"},
      {{.width = 4097, .height = 1, .pixels = std::vector<uint8_t>(4097)}, "invalid size 4097 1"},
      {{.width = 1, .height = 4097, .pixels = std::vector<uint8_t>(4097)}, "invalid size 1 4097"},
      // The header alone claims 100000 x 100000 RGBA; nothing is allocated.
      {{.width = 100000, .height = 100000, .colorType = 6}, "invalid size 100000 100000"},
      {{.width = 8, .bitDepth = 1, .pixels = {0xAA}}, "only 8-bits per component is allowed"},
      {{.width = 4, .bitDepth = 2, .pixels = {0xAA}}, "only 8-bits per component is allowed"},
      {{.width = 2, .bitDepth = 4, .colorType = 3, .palette = {1, 2, 3}, .pixels = {0}},
       "only 8-bits per component is allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.png.width) + " x " + std::to_string(c.png.height));
    Image image;
    EXPECT_EQ(DecodeError(image, c.png.bytes()), c.error);
  }
}

TEST(PngDecode, DetectionNeedsMoreThanTheSignature) {
  Image image;
  std::vector<uint8_t> eight(kSignature, kSignature + 8);
  // The same failure seen both ways: DecodeError passes true and gets an exception, while false
  // makes decode report it by its return value.
  EXPECT_EQ(DecodeError(image, eight), "Unknown image format");
  EXPECT_FALSE(image.decode(eight, false));
  // Nine bytes are taken for a PNG and fail in libpng, with its text.
  std::vector<uint8_t> nine = eight;
  nine.push_back(0);
  const std::string error = DecodeError(image, nine);
  EXPECT_NE(error, "(decoded)");
  EXPECT_NE(error, "Unknown image format");
  EXPECT_FALSE(error.empty());
  // Called directly, the PNG decoder checks the signature itself.
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0x89, 'P'}, std::vector<uint8_t>(16, 'x')}) {
    // One input is shorter than a signature, the other long enough but with the wrong bytes.
    // ADD_FAILURE doesn't end the test, so the second is tried even if the first is wrongly
    // accepted.
    try {
      Quor::DecodePng(bytes, image);
      ADD_FAILURE() << "decoded a file without a signature";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "invalid png header");
    }
  }
}

// Every prefix of a real file fails cleanly: libpng's read callback never
// hands out bytes past the end.
TEST(PngDecode, EveryTruncationFailsWithAText) {
  const Png png{.width = 16, .height = 16, .colorType = 2, .pixels = std::vector<uint8_t>(16 * 16 * 3, 77)};
  const std::vector<uint8_t> whole = png.bytes();
  Image image;
  ASSERT_EQ(DecodeError(image, whole), "(decoded)");
  // Counts the cuts that end with the read callback's own text. The lengths start at 9 because
  // eight bytes or fewer aren't taken for a PNG at all.
  int tooMuch = 0;
  // The last 12 bytes are the IEND chunk, which is never read.
  for (size_t length = 9; length < whole.size() - 12; ++length) {
    SCOPED_TRACE(length);
    const std::string error = DecodeError(image, std::vector<uint8_t>(whole.begin(), whole.begin() + length));
    ASSERT_NE(error, "(decoded)");
    ASSERT_FALSE(error.empty());
    tooMuch += error == "too much data requested";
  }
  // The other cuts may fail with a different text, but at least one has to reach the callback's
  // check, or the test would say nothing about it.
  EXPECT_GT(tooMuch, 0);
}

TEST(PngDecode, DamagedChunksFailAndWarningsAreLogged) {
  Png png{.width = 2, .colorType = 0, .pixels = {1, 2}};
  std::vector<uint8_t> bytes = png.bytes();
  // The IHDR's CRC (bytes 29 to 32): a damaged critical chunk fails.
  std::vector<uint8_t> badCrc = bytes;
  // The IHDR's CRC starts at 29: 8 signature bytes, 4 of length, 4 of type and 13 of data.
  // Flipping all bits of one byte is sure to make it wrong.
  badCrc[30] ^= 0xFF;
  Image image;
  EXPECT_EQ(DecodeError(image, badCrc), "IHDR: CRC error");

  // An ancillary chunk with a bad CRC is dropped with a warning.
  std::vector<uint8_t> withText(bytes.begin(), bytes.begin() + 33);
  // The first 33 bytes are the signature and the whole IHDR, so the text chunk lands between IHDR
  // and IDAT. Its data is the keyword "k", a zero separator and the text "v".
  Chunk(withText, "tEXt", {'k', 0, 'v'});
  // The chunk was just appended, so the last byte of the vector is the last byte of its CRC.
  withText[withText.size() - 1] ^= 0xFF;
  withText.insert(withText.end(), bytes.begin() + 33, bytes.end());
  ASSERT_EQ(DecodeError(image, withText), "(decoded)");
  EXPECT_EQ(Layer(image), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(QuorTest::LogCapture::instance().count("libpng: tEXt: CRC error", 'W'), 1);
}

}  // namespace
