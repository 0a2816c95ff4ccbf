// The image type: formats, allocation and reuse, layers, copies and moves,
// the deleter, the conversions and the vertical flip.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/image/Image.h"
#include "tests/support/LogCapture.h"

namespace {

using Quor::Image;
using Quor::ImageFormat;
using Quor::ImageSize;

// Turns a failure into text that can be compared. Just std::runtime_error and what derives from it
// is caught; another exception type leaves this function and fails the test. The fixed text for
// success makes a missing exception show up as a mismatch.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no exception)";
}

// Gives every layer the same contents. The bytes must be exactly one packed layer, with no row
// padding: a 2 x 2 RGB8 image takes 12.
Image Filled(ImageFormat format, ImageSize size, const std::vector<uint8_t>& bytes, size_t layers = 1) {
  Image image;
  image.allocate(format, size, layers);
  for (size_t i = 0; i < layers; ++i) {
    EXPECT_EQ(image.layerBytes(), bytes.size());
    std::memcpy(image.layer(i), bytes.data(), bytes.size());
  }
  return image;
}

// Copies the layer out, so the result stays valid after the image is changed or reallocated. On an
// image whose pitch is wider than its rows, the padding would be included.
std::vector<uint8_t> Bytes(const Image& image, size_t layer = 0) {
  return std::vector<uint8_t>(image.layer(layer), image.layer(layer) + image.layerBytes());
}

TEST(ImageFormat, BitsPerPixelAndInvalidValues) {
  EXPECT_EQ(Quor::BitsPerPixel(ImageFormat::R8), 8u);
  EXPECT_EQ(Quor::BitsPerPixel(ImageFormat::RGB8), 24u);
  EXPECT_EQ(Quor::BitsPerPixel(ImageFormat::BGR8), 24u);
  EXPECT_EQ(Quor::BitsPerPixel(ImageFormat::RGBA8), 32u);
  EXPECT_EQ(Quor::BitsPerPixel(ImageFormat::BGRA8), 32u);
  EXPECT_EQ(Quor::BitsPerPixel(ImageFormat::DXT1), 4u);
  // Casts produce values outside the enumeration, one above and one below, to reach the error path
  // that named formats cannot.
  EXPECT_EQ(ErrorOf([] { Quor::BitsPerPixel(ImageFormat(6)); }), "invalid pixel format");
  EXPECT_EQ(ErrorOf([] { Quor::BitsPerPixel(ImageFormat(-1)); }), "invalid pixel format");

  Image image;
  EXPECT_EQ(image.format(), ImageFormat::RGB8);
  EXPECT_EQ(ErrorOf([&] { image.setFormat(ImageFormat(9)); }), "invalid image format: 9");
  EXPECT_EQ(ErrorOf([&] { image.allocate(ImageFormat(-3), {1, 1}, 1); }), "invalid image format: -3");
  // Neither refused call above changed the format: it is checked before anything is stored.
  EXPECT_EQ(image.format(), ImageFormat::RGB8);

  std::ostringstream printed;
  printed << ImageSize{1440, 1600};
  EXPECT_EQ(printed.str(), "ImageSize(1440, 1600)");
}

// For the uncompressed formats the pitch is width x bytes per pixel with no alignment: 3 RGB8
// pixels give 9, not 12. The layer size is then pitch x height.
TEST(Image, AllocateGivesPackedRowsAndTheLayerCount) {
  struct Case {
    ImageFormat format;
    ImageSize size;
    uint64_t pitch;
    uint64_t layerBytes;
  };
  const Case cases[] = {
      {ImageFormat::R8, {5, 3}, 5, 15},       {ImageFormat::RGB8, {3, 1}, 9, 9},
      {ImageFormat::BGR8, {3, 2}, 9, 18},     {ImageFormat::RGBA8, {2, 2}, 8, 16},
      {ImageFormat::BGRA8, {1, 4}, 4, 16},
      // DXT1: half a byte a pixel, so 4 x pitch is a row of 8-byte blocks.
      {ImageFormat::DXT1, {8, 8}, 4, 32},     {ImageFormat::DXT1, {4096, 4096}, 2048, 4096ull * 2048},
      // Partial blocks still take a whole block: a 5 x 5 image is 2 x 2 blocks.
      {ImageFormat::DXT1, {5, 5}, 4, 32},     {ImageFormat::DXT1, {4096, 4094}, 2048, 4096ull * 2048},
  };
  // The static packedLayerBytes must agree with what allocate really sets up, since callers can
  // use it to size data without an image.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.format));
    Image image;
    image.allocate(c.format, c.size, 1);
    EXPECT_EQ(image.rowPitch(), c.pitch);
    EXPECT_EQ(image.layerBytes(), c.layerBytes);
    EXPECT_EQ(Image::packedLayerBytes(c.format, c.size), c.layerBytes);
    EXPECT_EQ(image.layerCount(), 1u);
    EXPECT_EQ(image.size(), c.size);
  }

  // Sizes whose layer would pass 4 GiB, or whose byte count would not even
  // fit in 64 bits, are refused before anything is allocated.
  const std::pair<ImageFormat, ImageSize> tooLarge[] = {
      {ImageFormat::RGBA8, {1u << 20, 1u << 20}},
      {ImageFormat::R8, {1ull << 33, 1}},
      {ImageFormat::BGR8, {~0ull, ~0ull}},
      {ImageFormat::DXT1, {4, ~0ull}},
  };
  // The last entry is about rounding: a height of 2^64 - 1 raised to whole blocks of 4 would wrap
  // around to 0 and look tiny. The expected text is built with the stream operator of ImageSize,
  // so it reads like "Image too large: ImageSize(1048576, 1048576)".
  for (const auto& c : tooLarge) {
    Image image;
    std::ostringstream text;
    text << "Image too large: " << c.second;
    EXPECT_EQ(ErrorOf([&] { image.allocate(c.first, c.second, 1); }), text.str());
    EXPECT_FALSE(image.hasPixels());
  }

  Image cube;
  // 0 and 7 lie just outside the accepted range of 1 to 6 layers.
  EXPECT_EQ(ErrorOf([&] { cube.allocate(ImageFormat::RGBA8, {2, 2}, 0); }), "invalid number of layers");
  EXPECT_EQ(ErrorOf([&] { cube.allocate(ImageFormat::RGBA8, {2, 2}, 7); }), "invalid number of layers");
  cube.allocate(ImageFormat::DXT1, {4, 4}, 6);
  EXPECT_EQ(cube.layerCount(), 6u);
  EXPECT_NE(cube.layer(5), nullptr);
  EXPECT_EQ(ErrorOf([&] { cube.layer(6); }), "Invalid layer 6 of 6");
  Image single;
  single.allocate(ImageFormat::R8, {1, 1}, 1);
  // The 6 in the text is the same for an image with one layer or none; it is not the image's own
  // layer count.
  EXPECT_EQ(ErrorOf([&] { single.layer(1); }), "Invalid layer 1 of 6");
  EXPECT_EQ(ErrorOf([] { Image().layer(0); }), "Invalid layer 0 of 6");
}

// Buffers are kept when the bytes per layer and the number of layers both stay the same. Code
// holding a layer pointer must therefore fetch it again after an allocate that changes either.
TEST(Image, AllocateReusesBuffersOnlyWhenNothingChanges) {
  Image image;
  image.allocate(ImageFormat::RGBA8, {4, 4}, 2);
  uint8_t* first = image.layer(0);
  uint8_t* second = image.layer(1);
  // A mark to show that reuse leaves the old contents in place instead of clearing them.
  image.layer(0)[0] = 42;
  // Same bytes per layer, other format: kept as it is.
  image.allocate(ImageFormat::BGRA8, {4, 4}, 2);
  EXPECT_EQ(image.layer(0), first);
  EXPECT_EQ(image.layer(1), second);
  EXPECT_EQ(image.layer(0)[0], 42);
  EXPECT_EQ(image.format(), ImageFormat::BGRA8);
  // Fewer layers: every buffer is new and the count is exact.
  image.allocate(ImageFormat::BGRA8, {4, 4}, 1);
  EXPECT_EQ(image.layerCount(), 1u);
  // Other bytes per layer.
  image.allocate(ImageFormat::R8, {4, 4}, 1);
  // 4 x 4 at one byte a pixel is 16, down from 64 for the four-byte format before.
  EXPECT_EQ(image.layerBytes(), 16u);
  EXPECT_EQ(image.layerCount(), 1u);
}

// Six layers, the maximum, so that a copy or move that handles just the first one is noticed.
TEST(Image, CopiesAreDeepAndMovesHandOver) {
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Image original = Filled(ImageFormat::RGB8, {2, 2}, pixels, 6);
  Image copy(original);
  EXPECT_EQ(copy.layerCount(), 6u);
  EXPECT_EQ(copy.format(), ImageFormat::RGB8);
  EXPECT_EQ(copy.size(), (ImageSize{2, 2}));
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NE(copy.layer(i), original.layer(i));
    EXPECT_EQ(Bytes(copy, i), pixels);
  }
  // Writing through the copy must not reach the original, which still has its first byte, 1.
  copy.layer(0)[0] = 99;
  EXPECT_EQ(original.layer(0)[0], 1);

  Image moved(std::move(original));
  EXPECT_EQ(moved.layerCount(), 6u);
  // Reading the source after the move is deliberate: it has to end up as an image without pixels.
  EXPECT_FALSE(original.hasPixels());
  Image assigned;
  assigned = std::move(moved);
  // The last layer is checked, after passing through both move construction and move assignment.
  EXPECT_EQ(Bytes(assigned, 5), pixels);
}

// The deleter must run once for each adopted buffer, in layer order, and not for buffers the image
// or its copy allocated. No layer count is passed to adopt; it follows from the array of two
// pointers.
TEST(Image, AdoptedBuffersGoBackThroughTheDeleter) {
  // Declared outside the inner scope because the deleter refers to it and may run as late as the
  // image's destructor.
  std::vector<uint8_t*> released;
  uint8_t* buffers[2] = {new uint8_t[8], new uint8_t[8]};
  std::memset(buffers[0], 7, 8);
  {
    Image image;
    // A row pitch wider than the packed 3 bytes of one RGB pixel.
    image.adopt(ImageFormat::RGB8, {1, 2}, 4, buffers, [&](uint8_t* p) {
      released.push_back(p);
      delete[] p;
    });
    EXPECT_EQ(image.layerCount(), 2u);
    EXPECT_EQ(image.rowPitch(), 4u);
    // A copy is packed and owns its buffers.
    Image copy(image);
    EXPECT_EQ(copy.rowPitch(), 3u);
    // In the packed copy, byte 3 starts the second row, which sits at byte 4 in the adopted
    // buffer.
    EXPECT_EQ(copy.layer(0)[3], 7);
    // Reallocating drops the deleter after releasing the adopted buffers.
    image.allocate(ImageFormat::RGB8, {1, 2}, 2);
    EXPECT_EQ(released.size(), 2u);
  }
  // Still two entries after the image and its copy are destroyed, so the new buffers did not go
  // through the old deleter.
  EXPECT_EQ(released, (std::vector<uint8_t*>{buffers[0], buffers[1]}));
}

// An exception from a deleter must not reach the caller of release: it is logged and the process
// exits with code 123.
TEST(Image, ThrowingDeleterEndsTheProcess) {
  // In this style the child process runs the test binary again from the start instead of
  // continuing from a bare fork, which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static uint8_t pixel[3];
        uint8_t* layers[1] = {pixel};
        Image image;
        image.adopt(ImageFormat::RGB8, {1, 1}, 0, layers, [](uint8_t*) { throw std::runtime_error("busy"); });
        image.release();
      },
      testing::ExitedWithCode(123), "");
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Fatal error in Image Deleter: busy", 'E'), 1);
}

TEST(ImageConvert, EveryRuleRewritesEachPixel) {
  // Two pixels with six different values, so that a swapped channel or a mixed-up pixel changes
  // the result. The four-byte variant adds a different alpha to each pixel, 40 and 60.
  const std::vector<uint8_t> three = {1, 2, 3, 4, 5, 6};
  const std::vector<uint8_t> four = {1, 2, 3, 40, 4, 5, 6, 60};
  struct Case {
    ImageFormat from;
    ImageFormat to;
    std::vector<uint8_t> expected;
  };
  // The first and third bytes swap when the two formats differ in red-blue order. A source without
  // alpha gets 255; a source with alpha keeps its own, so RGBA8 1, 2, 3, 40 becomes BGRA8 3, 2, 1,
  // 40.
  const Case cases[] = {
      {ImageFormat::RGB8, ImageFormat::BGR8, {3, 2, 1, 6, 5, 4}},
      {ImageFormat::RGB8, ImageFormat::RGBA8, {1, 2, 3, 255, 4, 5, 6, 255}},
      {ImageFormat::RGB8, ImageFormat::BGRA8, {3, 2, 1, 255, 6, 5, 4, 255}},
      {ImageFormat::BGR8, ImageFormat::RGB8, {3, 2, 1, 6, 5, 4}},
      {ImageFormat::BGR8, ImageFormat::RGBA8, {3, 2, 1, 255, 6, 5, 4, 255}},
      {ImageFormat::BGR8, ImageFormat::BGRA8, {1, 2, 3, 255, 4, 5, 6, 255}},
      {ImageFormat::RGBA8, ImageFormat::BGRA8, {3, 2, 1, 40, 6, 5, 4, 60}},
      {ImageFormat::BGRA8, ImageFormat::RGBA8, {3, 2, 1, 40, 6, 5, 4, 60}},
      {ImageFormat::RGBA8, ImageFormat::RGBA8, four},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.from) + " to " + ToString(c.to));
    const bool fromFour = Quor::BitsPerPixel(c.from) == 32;
    // Two layers, each one row of two pixels.
    const Image source = Filled(c.from, {2, 1}, fromFour ? four : three, 2);
    Image target;
    Image::convert(source, target, c.to);
    EXPECT_EQ(target.format(), c.to);
    EXPECT_EQ(target.size(), source.size());
    ASSERT_EQ(target.layerCount(), 2u);
    EXPECT_EQ(Bytes(target, 0), c.expected);
    // The second layer had the same source bytes, so it must match too; converting just the first
    // would fail here.
    EXPECT_EQ(Bytes(target, 1), c.expected);
  }
}

// Goes through all 36 pairs. Skipping the 6 equal ones and the 8 that have a rule leaves 22 to be
// refused: 18 that involve R8 or DXT1, and 4 that would drop alpha. A new conversion rule has to
// be reflected in the conditions below.
TEST(ImageConvert, PairsWithoutARuleAndEmptySources) {
  const ImageFormat all[] = {ImageFormat::R8,    ImageFormat::RGB8,  ImageFormat::BGR8,
                             ImageFormat::RGBA8, ImageFormat::BGRA8, ImageFormat::DXT1};
  for (ImageFormat from : all) {
    for (ImageFormat to : all) {
      // True when both sides are among the three- and four-byte colour formats.
      const bool threeOrFour = from != ImageFormat::R8 && from != ImageFormat::DXT1 && to != ImageFormat::R8 &&
                               to != ImageFormat::DXT1;
      // Going from 32 to 24 bits would lose the alpha channel, and no rule exists for that.
      const bool dropsAlpha = Quor::BitsPerPixel(from) == 32 && Quor::BitsPerPixel(to) == 24;
      if (from == to || (threeOrFour && !dropsAlpha)) continue;
      SCOPED_TRACE(ToString(from) + " to " + ToString(to));
      Image source;
      // 4 x 4 is one whole DXT1 block, so the same size suits every format in the list.
      source.allocate(from, {4, 4}, 1);
      Image target;
      EXPECT_EQ(ErrorOf([&] { Image::convert(source, target, to); }), "Unsupported conversion");
    }
  }
  Image empty, target;
  // The source is checked for pixels first; RGB8, the default format, to RGBA8 would otherwise be
  // a valid pair.
  EXPECT_EQ(ErrorOf([&] { Image::convert(empty, target, ImageFormat::RGBA8); }), "Image is invalid");
}

// Source and target may be the same object. The pixel grows from 3 to 4 bytes, so the old buffer
// has to stay readable until the new one is filled.
TEST(ImageConvert, InPlaceAndFromAWiderPitch) {
  Image image = Filled(ImageFormat::RGB8, {1, 1}, {1, 2, 3});
  Image::convert(image, image, ImageFormat::BGRA8);
  EXPECT_EQ(Bytes(image), (std::vector<uint8_t>{3, 2, 1, 255}));

  // Each row is one pixel plus a padding byte. Reading the rows as packed would make the second
  // pixel 0, 4, 5.
  uint8_t* rows = new uint8_t[8]{1, 2, 3, 0, 4, 5, 6, 0};
  uint8_t* layers[1] = {rows};
  Image padded;
  padded.adopt(ImageFormat::RGB8, {1, 2}, 4, layers, [](uint8_t* p) { delete[] p; });
  Image target;
  Image::convert(padded, target, ImageFormat::RGBA8);
  EXPECT_EQ(Bytes(target), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

// The flip swaps whole rows, first with last and inwards. With 3 rows the middle one, 3 and 4,
// stays where it is.
TEST(ImageFlip, RowsSwapInEveryLayerAndDxt1StaysAsItIs) {
  Image grey = Filled(ImageFormat::R8, {2, 3}, {1, 2, 3, 4, 5, 6}, 2);
  grey.flipVertically();
  EXPECT_EQ(Bytes(grey, 0), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
  EXPECT_EQ(Bytes(grey, 1), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));

  Image colour = Filled(ImageFormat::BGRA8, {1, 2}, {1, 2, 3, 4, 5, 6, 7, 8});
  colour.flipVertically();
  // The bytes within each pixel keep their order; just the rows trade places.
  EXPECT_EQ(Bytes(colour), (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));

  // Every byte is different, so any movement would be seen. A DXT1 block covers 4 rows of pixels,
  // so swapping rows of bytes would not turn the picture over.
  std::vector<uint8_t> blocks(32);
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = uint8_t(i);
  Image compressed = Filled(ImageFormat::DXT1, {8, 8}, blocks);
  compressed.flipVertically();
  EXPECT_EQ(Bytes(compressed), blocks);

  // With a single row there is nothing to swap.
  Image one = Filled(ImageFormat::RGB8, {1, 1}, {1, 2, 3});
  one.flipVertically();
  EXPECT_EQ(Bytes(one), (std::vector<uint8_t>{1, 2, 3}));
  // An image that was never allocated is accepted without an exception, unlike in convert, and
  // stays empty.
  Image empty;
  empty.flipVertically();
  EXPECT_FALSE(empty.hasPixels());
}

}  // namespace
