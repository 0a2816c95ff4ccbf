// Cube maps made here: every header rule with its text, the size limits,
// the face order and short data.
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

constexpr uint32_t kFlagsNeeded = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
constexpr uint32_t kCapsNeeded = 0x8 | 0x1000;               // complex, texture
constexpr uint32_t kCaps2Cube = 0x200 | 0xFC00;              // cube map, all six faces

struct Dds {
  uint32_t headerSize = 124;
  uint32_t flags = kFlagsNeeded;
  uint32_t height = 4;
  uint32_t width = 4;
  uint32_t depth = 0;
  uint32_t mipMaps = 0;
  uint32_t pixelFormatSize = 32;
  uint32_t pixelFormatFlags = 0x4;
  char fourCc[5] = "DXT1";
  uint32_t caps = kCapsNeeded;
  uint32_t caps2 = kCaps2Cube;
  // Face f is filled with the byte f + 1; -1 sizes the data for six faces.
  int64_t dataBytes = -1;

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(128);
    std::memcpy(out.data(), "DDS ", 4);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put(4, headerSize);
    put(8, flags);
    put(12, height);
    put(16, width);
    put(24, depth);
    put(28, mipMaps);
    put(76, pixelFormatSize);
    put(80, pixelFormatFlags);
    std::memcpy(out.data() + 84, fourCc, 4);
    put(108, caps);
    put(112, caps2);
    const uint64_t face = Image::packedLayerBytes(ImageFormat::DXT1, {width, height});
    const uint64_t total = dataBytes >= 0 ? uint64_t(dataBytes) : 6 * face;
    out.resize(128 + total);
    for (uint64_t at = 0; at < total; at += face) {
      std::memset(out.data() + 128 + at, int(at / face + 1), std::min(face, total - at));
    }
    return out;
  }
};

TEST(DdsDecode, SixFacesInFileOrder) {
  Dds dds;
  dds.width = 8;
  dds.height = 12;
  Image image;
  ASSERT_EQ(DecodeError(image, dds.bytes()), "(decoded)");
  EXPECT_EQ(image.format(), ImageFormat::DXT1);
  EXPECT_EQ(image.size(), (Quor::ImageSize{8, 12}));
  ASSERT_EQ(image.layerCount(), 6u);
  ASSERT_EQ(image.layerBytes(), 2u * 3 * 8);  // 2 x 3 blocks
  for (size_t face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    const uint8_t* layer = image.layer(face);
    EXPECT_EQ(layer[0], face + 1);
    EXPECT_EQ(layer[image.layerBytes() - 1], face + 1);
  }
}

TEST(DdsDecode, SizeLimits) {
  struct Case {
    uint32_t width, height;
    std::string error;
  };
  const Case cases[] = {
      {4096, 4094, "(decoded)"},
      {4096, 4096, "invalid size: 4096, 4096"},
      {4096, 4095, "invalid size: 4096, 4095"},
      {4097, 4, "invalid size: 4097, 4"},
      {0, 4, "invalid size: 0, 4"},
      {4, 0, "invalid size: 4, 0"},
      // Sizes that are no multiple of 4 take whole blocks.
      {1, 1, "(decoded)"},
      {5, 5, "(decoded)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Dds dds;
    dds.width = c.width;
    dds.height = c.height;
    // Data only for the accepted sizes: a rejected header needs none.
    if (c.error != "(decoded)") dds.dataBytes = 0;
    Image image;
    EXPECT_EQ(DecodeError(image, dds.bytes()), c.error);
    if (c.error == "(decoded)") {
      EXPECT_EQ(image.layer(5)[image.layerBytes() - 1], 6);
    }
  }
}

TEST(DdsDecode, HeaderRulesInOrder) {
  struct Case {
    const char* name;
    Dds dds;
    std::string error;
  };
  std::vector<Case> cases = {
      {"header size", {.headerSize = 125, .dataBytes = 0}, "invalid header size"},
      {"caps flag", {.flags = kFlagsNeeded & ~0x1u}, "caps required"},
      {"complex", {.caps = 0x1000}, "only cube maps are supported, so caps_complex must be specified"},
      {"mip map caps", {.caps = kCapsNeeded | 0x400000}, "mip maps are not supported"},
      {"texture", {.caps = 0x8}, "caps_texture is required"},
      {"width flag", {.flags = kFlagsNeeded & ~0x4u}, "width and height required"},
      {"height flag", {.flags = kFlagsNeeded & ~0x2u}, "width and height required"},
      {"mip map count", {.flags = kFlagsNeeded | 0x20000, .mipMaps = 2}, "mip maps not supported"},
      {"depth", {.flags = kFlagsNeeded | 0x800000, .depth = 3}, "depth not supported"},
      {"cube map", {.caps2 = 0xFC00}, "only cube maps are supported"},
      {"five faces", {.caps2 = 0x200 | 0x7C00}, "only full cube maps are supported"},
      {"volume", {.caps2 = kCaps2Cube | 0x200000}, "volume maps are not supported"},
      {"pixel format flag", {.flags = kFlagsNeeded & ~0x1000u}, "pixel format is requried"},
      {"pixel format size", {.pixelFormatSize = 24}, "invalid pixel format size"},
      {"fourcc flag", {.pixelFormatFlags = 0x40}, "fourcc code is required"},
      {"fourcc", {.fourCc = "DXT5"}, "only DXT1 is supported at the moment"},
      {"one face short", {.dataBytes = 5 * 8 + 7}, "insufficient data"},
      {"no data", {.dataBytes = 0}, "insufficient data"},
  };
  // A count of 1 and a depth of 1 are what a plain cube map may say.
  cases.push_back({"count 1", {.flags = kFlagsNeeded | 0x20000 | 0x800000, .depth = 1, .mipMaps = 1}, "(decoded)"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    EXPECT_EQ(DecodeError(image, c.dds.bytes()), c.error);
  }
}

TEST(DdsDecode, ShortFilesAndHeaderSizes) {
  Image image;
  std::vector<uint8_t> file = Dds().bytes();
  // Format detection wants more than 4 bytes; the decoder itself takes any.
  for (size_t length : {5u, 127u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(DecodeError(image, std::vector<uint8_t>(file.begin(), file.begin() + length)), "truncated header");
  }
  EXPECT_EQ(DecodeError(image, std::vector<uint8_t>(file.begin(), file.begin() + 4)), "Unknown image format");
  try {
    Quor::DecodeDds(std::vector<uint8_t>{'D', 'D', 'S'}, image);
    ADD_FAILURE() << "decoded 3 bytes";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "bad data");
  }
  // The data starts after the header size that the header gives: a smaller
  // one moves it forward into the header.
  Dds small;
  small.headerSize = 100;
  small.dataBytes = 6 * 8 - 24;
  ASSERT_EQ(DecodeError(image, small.bytes()), "(decoded)");
  EXPECT_EQ(image.layer(0)[0], 0);  // a header byte
}

}  // namespace
