// The copy path: a texture mapped 1:1 onto the target with colour (1, 1, 1, 1)
// and no blending is copied, and gives exactly the general path's pixels.
#include <gtest/gtest.h>

#include <random>

#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

struct CopyCase {
  const char* name;
  std::uint32_t left, top;  // texture rectangle drawn (texels)
  std::uint32_t width, height;
  float offset;  // texels added to the bounds (0.5 puts pixels between texels)
  std::uint32_t filter;
  bool copies;  // the copy path applies
};

TEST(RasterCopyPath, EqualsTheGeneralPath) {
  Image texture(700, 500);
  std::mt19937 random(7);
  for (std::uint8_t& byte : texture.bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  const CopyCase cases[] = {
      {"full texture", 0, 0, 700, 500, 0, 0x15, true},
      {"sub-rectangle", 123, 45, 400, 300, 0, 0x15, true},
      {"sub-rectangle, point filter", 17, 200, 300, 64, 0, 0x00, true},
      {"half a texel off", 123, 45, 400, 300, 0.5f, 0x15, false},
  };
  for (const CopyCase& c : cases) {
    Image results[2];
    Raster::DrawStats stats[2];
    for (int general = 0; general < 2; ++general) {
      results[general] = Image(c.width, c.height);
      results[general].Fill(1, 2, 3, 4);
      Scene scene(Program::PureTexture, results[general]);
      scene.SetTexture(texture);
      scene.call.sampler.filter = c.filter;
      scene.call.allowCopyPath = general == 0;
      scene.call.stats = &stats[general];
      scene.AddQuad(-1, -1, 1, 1, (c.left + c.offset) / 700.0f, (c.top + c.offset) / 500.0f,
                    (c.left + c.offset + c.width) / 700.0f, (c.top + c.offset + c.height) / 500.0f);
      scene.Draw();
    }
    const std::uint64_t pixels = std::uint64_t{c.width} * c.height;
    EXPECT_EQ(stats[0].copiedPixels, c.copies ? pixels : 0) << c.name;
    EXPECT_EQ(stats[1].copiedPixels, 0u) << c.name;
    EXPECT_EQ(stats[0].copiedPixels + stats[0].shadedPixels, pixels) << c.name;
    EXPECT_EQ(stats[1].shadedPixels, pixels) << c.name;
    std::uint64_t differences = 0;
    std::uint64_t notTexel = 0;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        differences += std::memcmp(results[0].At(x, y), results[1].At(x, y), 4) != 0;
        notTexel += std::memcmp(results[0].At(x, y), texture.At(c.left + x, c.top + y), 4) != 0;
      }
    }
    EXPECT_EQ(differences, 0u) << c.name;
    if (c.copies) {
      EXPECT_EQ(notTexel, 0u) << c.name;
    } else {
      EXPECT_GT(notTexel, pixels / 2) << c.name << ": filtered between texels";
    }
  }
}

TEST(RasterCopyPath, ColourBlendingOrFormatChangesLeaveTheCopyPath) {
  Image texture(64, 64);
  texture.Fill(100, 150, 200, 250);
  struct Case {
    const char* name;
    float alpha;
    bool blend;
    std::uint32_t targetFormat;
    std::uint8_t expected[4];
  };
  const Case cases[] = {
      {"colour alpha 0.5", 0.5f, false, Raster::Format::R8G8B8A8Unorm, {100, 150, 200, 125}},
      {"blending on", 1.0f, true, Raster::Format::R8G8B8A8Unorm, {100, 150, 200, 250}},
      {"BGRA target", 1.0f, false, Raster::Format::B8G8R8A8Unorm, {200, 150, 100, 250}},
  };
  for (const Case& c : cases) {
    Image target(64, 64, c.targetFormat);
    Raster::DrawStats stats;
    Scene scene(Program::PureTexture, target);
    scene.SetTexture(texture);
    scene.constants.color[3] = c.alpha;
    scene.call.blend.blendEnable = c.blend;
    scene.call.stats = &stats;
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
    scene.Draw();
    EXPECT_EQ(stats.copiedPixels, 0u) << c.name;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(target.At(10, 10)[k], c.expected[k], 1.0) << c.name << " byte " << k;
    }
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
