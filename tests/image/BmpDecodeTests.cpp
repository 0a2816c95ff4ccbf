// Bitmaps made here: the header rules, the row order, the size checks and
// hostile headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/image/Image.h"
#include "render/image/ImageDecoders.h"
#include "tests/image/TestImages.h"

namespace {

using Quor::Image;
using Quor::ImageFormat;
using QuorTest::DecodeError;

// Writes the value low byte first by shifting, so the result is little-endian on every host. The
// two bytes must already exist in the vector, because indexing does not grow it.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
}
// Same byte order as Put16, over four bytes: 54 becomes 54, 0, 0, 0. Signed header fields arrive
// here cast to unsigned, so a height of -2 is stored as FE FF FF FF.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// The defaults describe a 1 x 1 image of 24 bits with no pixel data, so a test sets just the
// fields its rule is about. Designated initializers must name the fields in the order they are
// declared here.
struct Bmp {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t sizeField = 0;
  // 14 bytes of file header plus 40 of info header.
  uint32_t dataOffset = 54;
  std::vector<uint8_t> pixels = {};

  // Fields are written as given, without checks, so that a test can state contradictions. The
  // pixels go in at byte 54 whatever dataOffset claims, and the file size at byte 2 follows the
  // real length. Header bytes not written here stay zero.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(54 + pixels.size());
    out[0] = 'B', out[1] = 'M';
    Put32(out, 2, uint32_t(54 + pixels.size()));
    Put32(out, 10, dataOffset);
    Put32(out, 14, 40);
    Put32(out, 18, uint32_t(width));
    Put32(out, 22, uint32_t(height));
    Put16(out, 26, planes);
    Put16(out, 28, bits);
    Put32(out, 30, compression);
    Put32(out, 34, sizeField);
    std::copy(pixels.begin(), pixels.end(), out.begin() + 54);
    return out;
  }
};

std::vector<uint8_t> Layer(const Image& image) {
  return std::vector<uint8_t>(image.layer(0), image.layer(0) + image.layerBytes());
}

// One image is decoded into three times, so this also covers replacing earlier contents. With a
// positive height the stored rows come out reversed; with a negative one they keep their order and
// the size still reports 2 rows.
TEST(BmpDecode, RowOrderFollowsTheSignOfTheHeight) {
  Bmp bmp;
  bmp.width = 1;
  bmp.height = 2;
  bmp.pixels = {1, 2, 3, 4, 5, 6};  // bottom row first
  // 1 pixel x 3 bytes x 2 rows = 6. Rows padded to four bytes would make it 8.
  bmp.sizeField = 6;                // packed rows
  Image image;
  ASSERT_EQ(DecodeError(image, bmp.bytes()), "(decoded)");
  EXPECT_EQ(image.format(), ImageFormat::BGR8);
  EXPECT_EQ(image.size(), (Quor::ImageSize{1, 2}));
  EXPECT_EQ(Layer(image), (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));

  bmp.height = -2;  // top row first: kept as stored
  ASSERT_EQ(DecodeError(image, bmp.bytes()), "(decoded)");
  EXPECT_EQ(image.size(), (Quor::ImageSize{1, 2}));
  EXPECT_EQ(Layer(image), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

  bmp.bits = 32;
  bmp.height = 1;
  bmp.pixels = {10, 20, 30, 40};
  bmp.sizeField = 4;
  ASSERT_EQ(DecodeError(image, bmp.bytes()), "(decoded)");
  EXPECT_EQ(image.format(), ImageFormat::BGRA8);
  EXPECT_EQ(Layer(image), (std::vector<uint8_t>{10, 20, 30, 40}));
}

// The size field stays 0 here, so the row stride has to come from the width. Reading the rows as
// packed would start the second one at byte 9, inside the padding, and give 0, 0, 0, 11 and so on.
TEST(BmpDecode, PaddedRowsWithoutASizeFieldAreReadAtTheirStride) {
  // Two rows of 3 pixels: 9 bytes each, stored padded to 12.
  Bmp bmp;
  bmp.width = 3;
  bmp.height = -2;
  bmp.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
  Image image;
  ASSERT_EQ(DecodeError(image, bmp.bytes()), "(decoded)");
  EXPECT_EQ(image.rowPitch(), 9u);
  EXPECT_EQ(Layer(image), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  // The padding of the last row may be missing.
  bmp.pixels.resize(21);
  // 12 bytes for the first row and 9 for the last make 21. One byte less is refused, although 20
  // would be enough for two packed rows of 9.
  EXPECT_EQ(DecodeError(image, bmp.bytes()), "(decoded)");
  bmp.pixels.resize(20);
  EXPECT_EQ(DecodeError(image, bmp.bytes()), "Image length is too small");
}

// The text tells which rule fired first, so changing the order of the checks can break a case. The
// second entry has both a bad plane count and a bad compression, and the plane count must win.
TEST(BmpDecode, HeaderRulesInOrder) {
  struct Case {
    const char* name;
    Bmp bmp;
    std::string error;
  };
  const std::vector<uint8_t> row = {1, 2, 3};
  std::vector<Case> cases = {
      {"planes", {.planes = 2, .pixels = row}, "Invalid number of planes: 2"},
      {"planes before compression", {.planes = 0, .compression = 1}, "Invalid number of planes: 0"},
      {"compression", {.compression = 3, .pixels = row}, "Only uncompressed bitmaps are supported currently: 3"},
      {"zero height", {.height = 0}, "Invalid image size 1 0"},
      {"negative width", {.width = -5, .height = 2}, "Invalid image size -5 2"},
      {"bits", {.bits = 8, .pixels = row}, "Only 32 or 24 bit RGB bitmaps are supported currently: 8"},
      // One 24-bit row of 3 pixels counted as its padded 12 bytes.
      {"padded size field", {.width = 3, .sizeField = 12, .pixels = std::vector<uint8_t>(12)},
       "Unexpected bitmap size: 9, 12"},
      {"short pixels", {.width = 2, .pixels = row}, "Image length is too small"},
      {"offset past the end", {.dataOffset = 1000, .pixels = row}, "Image length is too small"},
      // An offset near 4 GiB must not wrap around.
      {"offset wraps", {.dataOffset = 0xFFFFFFF0u, .pixels = row}, "Image length is too small"},
  };
  // The image is new in each round, so no case depends on what an earlier one left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    EXPECT_EQ(DecodeError(image, c.bmp.bytes()), c.error);
  }
}

// A single image goes through every failure here, and the last line checks that none of them left
// pixels in it.
TEST(BmpDecode, ShortFilesAndHugeHeadersFailWithoutAllocating) {
  Image image;
  // "BM" and 51 more bytes: too short for the two headers.
  std::vector<uint8_t> shortFile(53, 0);
  shortFile[0] = 'B', shortFile[1] = 'M';
  // 53 is one byte short of the 54 that the two headers take.
  EXPECT_EQ(DecodeError(image, shortFile), "Bitmap is too small for header: 53");
  // Decoded directly, even the magic may be missing.
  try {
    // Calling the decoder itself skips the format detection, which would otherwise look at the
    // magic first.
    Quor::DecodeBmp(std::vector<uint8_t>{'B'}, image);
    ADD_FAILURE() << "decoded a 1-byte bitmap";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Bitmap is too small for header: 1");
  }
  // 100000 x 100000 x 32 bits is 40 GB; the file has none of it.
  Bmp huge{.width = 100000, .height = 100000, .bits = 32, .pixels = std::vector<uint8_t>(64)};
  EXPECT_EQ(DecodeError(image, huge.bytes()), "Image length is too small");
  // The height's magnitude, 2147483648, does not fit in int32_t, so it cannot be negated in that
  // type. At 4 bytes a pixel the total is 2^64 - 2^33, which fits in unsigned 64 bits but not in
  // signed.
  huge.width = INT32_MAX;
  huge.height = INT32_MIN;
  EXPECT_EQ(DecodeError(image, huge.bytes()), "Image length is too small");
  EXPECT_FALSE(image.hasPixels());
}

// Unlike a zero height, which is refused, a zero width decodes. The rows have no bytes, so the 54
// header bytes are a complete file, and flip, convert and copy must all cope with a layer of 0
// bytes.
TEST(BmpDecode, ZeroWidthGivesAnEmptyRowImage) {
  Bmp bmp{.width = 0, .height = 3};
  Image image;
  ASSERT_EQ(DecodeError(image, bmp.bytes()), "(decoded)");
  EXPECT_EQ(image.size(), (Quor::ImageSize{0, 3}));
  EXPECT_EQ(image.layerBytes(), 0u);
  image.flipVertically();
  Image converted;
  Image::convert(image, converted, ImageFormat::RGBA8);
  EXPECT_EQ(converted.size(), (Quor::ImageSize{0, 3}));
  const Image copy(image);
  EXPECT_EQ(copy.layerCount(), 1u);
  // Two billion empty rows claimed by a header cost nothing.
  bmp.height = INT32_MIN;
  ASSERT_EQ(DecodeError(image, bmp.bytes()), "(decoded)");
  // The magnitude of INT32_MIN, one more than an int32_t can hold.
  EXPECT_EQ(image.size().height, 2147483648u);
  image.flipVertically();
  Image::convert(image, converted, ImageFormat::BGRA8);
}

}  // namespace
