// The copy path and the direct path: a texture mapped 1:1 onto the target with
// colour (1, 1, 1, 1) and no blending is copied; with a constant colour,
// blending or a change of byte order its texels are tinted and blended
// straight into the target. Both give exactly the general path's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// Half-float texels (an HDR host's eyes) drawn 1:1 are converted in one pass
// per span, with the general path's clamping and rounding of every value:
// NaN, infinities, negatives, denormals and values above 1 included.
TEST(RasterCopyPath, HalfFloatTexelsTakeTheDirectPathWithTheGeneralPathsPixels) {
  // Every half float once (and some twice): 301 x 70 texels of four
  // channels; odd, so a span ends on a single texel.
  Image texture(301, 70, Raster::Format::R16G16B16A16Float);
  std::uint32_t next = 0;
  for (std::uint32_t y = 0; y < texture.height; ++y) {
    for (std::uint32_t x = 0; x < texture.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        const auto h = static_cast<std::uint16_t>(next++);
        std::memcpy(texture.At(x, y) + 2 * c, &h, 2);
      }
    }
  }
  for (std::uint32_t bgra = 0; bgra < 2; ++bgra) {
    Image results[2];
    Raster::DrawStats stats[2];
    for (int general = 0; general < 2; ++general) {
      results[general] = Image(301, 70, bgra ? Raster::Format::B8G8R8A8Unorm : Raster::Format::R8G8B8A8Unorm);
      Scene scene(Program::PureTexture, results[general]);
      scene.SetTexture(texture);
      scene.call.allowCopyPath = general == 0;
      scene.call.stats = &stats[general];
      scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
      scene.Draw();
    }
    EXPECT_EQ(stats[0].directPixels, 301u * 70u);
    EXPECT_EQ(stats[1].shadedPixels, 301u * 70u);
    EXPECT_EQ(results[0].bytes, results[1].bytes) << "bgra " << bgra;
  }
}

enum class Path { Copy, Direct, General };

TEST(RasterCopyPath, OneToOneTintedAndBlendedDrawsEqualTheGeneralPath) {
  constexpr std::uint32_t W = 320;  // large enough to be drawn by several threads
  constexpr std::uint32_t H = 240;
  constexpr std::uint32_t Rgba = Raster::Format::R8G8B8A8Unorm;
  constexpr std::uint32_t Bgra = Raster::Format::B8G8R8A8Unorm;
  constexpr std::uint32_t RgbaSrgb = Raster::Format::R8G8B8A8UnormSrgb;
  constexpr std::uint32_t Point = 0x00;
  constexpr std::uint32_t Linear = 0x15;
  struct Case {
    const char* name;
    Blend blend;
    float color[4];
    bool sub;  // a sub-rectangle of the target from a sub-rectangle of the texture
    std::uint32_t filter;
    std::uint32_t textureFormat;
    std::uint32_t targetFormat;
    float offset;  // texels added to the texture rectangle
    std::uint8_t mask;
    Path path;
  };
  const Case cases[] = {
      {"white, no blending", Blend::Off, {1, 1, 1, 1}, false, Linear, Rgba, Rgba, 0, 0xF, Path::Copy},
      {"white, module blend", Blend::Module, {1, 1, 1, 1}, false, Linear, Rgba, Rgba, 0, 0xF, Path::Direct},
      {"white, module blend, point, sub", Blend::Module, {1, 1, 1, 1}, true, Point, Rgba, Rgba, 0, 0xF, Path::Direct},
      {"tinted, no blending, BGRA", Blend::Off, {0.9f, 0.3f, 0.6f, 0.7f}, false, Point, Bgra, Bgra, 0, 0xF,
       Path::Direct},
      {"tinted, module blend, BGRA into RGBA, sub", Blend::Module, {0.25f, 1, 0.5f, 0.8f}, true, Linear, Bgra, Rgba, 0,
       0xF, Path::Direct},
      {"tinted, over alpha, RGBA into BGRA", Blend::Over, {0.7f, 0.6f, 0.5f, 0.4f}, false, Linear, Rgba, Bgra, 0, 0xF,
       Path::Direct},
      {"white, over alpha, point, sub", Blend::Over, {1, 1, 1, 1}, true, Point, Rgba, Rgba, 0, 0xF, Path::Direct},
      // White blends with the bytes exchanged on the way in.
      {"white, over alpha, BGRA into RGBA", Blend::Over, {1, 1, 1, 1}, false, Point, Bgra, Rgba, 0, 0xF, Path::Direct},
      {"white, module blend, RGBA into BGRA, sub", Blend::Module, {1, 1, 1, 1}, true, Linear, Rgba, Bgra, 0, 0xF,
       Path::Direct},
      {"white, no blending, RGBA into BGRA", Blend::Off, {1, 1, 1, 1}, true, Point, Rgba, Bgra, 0, 0xF, Path::Direct},
      {"tinted alpha 0, over alpha", Blend::Over, {1, 1, 1, 0}, false, Point, Bgra, Bgra, 0, 0xF, Path::Direct},
      // The general path only.
      {"half a texel off, module blend", Blend::Module, {1, 1, 1, 1}, true, Linear, Rgba, Rgba, 0.5f, 0xF,
       Path::General},
      {"additive blending", Blend::Additive, {0.5f, 0.5f, 0.5f, 0.5f}, false, Point, Rgba, Rgba, 0, 0xF,
       Path::General},
      {"sRGB target", Blend::Module, {1, 1, 1, 1}, false, Point, Rgba, RgbaSrgb, 0, 0xF, Path::General},
      {"write mask", Blend::Module, {0.5f, 1, 1, 1}, true, Point, Rgba, Rgba, 0, 0x7, Path::General},
      {"colour above one", Blend::Off, {1.5f, 1, 1, 1}, false, Point, Rgba, Rgba, 0, 0xF, Path::General},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    Image texture(W, H, c.textureFormat);
    Image before(W, H, c.targetFormat);
    for (std::uint8_t& byte : texture.bytes) {
      byte = static_cast<std::uint8_t>(random());
    }
    for (std::uint8_t& byte : before.bytes) {
      byte = static_cast<std::uint8_t>(random());
    }
    // Opaque and fully transparent texels, where rounding meets its ends.
    texture.At(1, 1)[3] = 255;
    texture.At(2, 1)[3] = 0;
    // Runs of transparent texels (an overlay's clear parts) of a length that
    // meets spans of pixels at every phase.
    for (std::uint32_t y = 3; y < 30; ++y) {
      for (std::uint32_t x = 0; x < W; ++x) {
        if ((x + y) / 11 % 2 == 0) texture.At(x, y)[3] = 0;
      }
    }
    const std::uint32_t px = c.sub ? 37 : 0;
    const std::uint32_t py = c.sub ? 21 : 0;
    const std::uint32_t tx = c.sub ? 53 : 0;
    const std::uint32_t ty = c.sub ? 17 : 0;
    const std::uint32_t w = c.sub ? 200 : W;
    const std::uint32_t h = c.sub ? 150 : H;
    Image results[2];
    Raster::DrawStats stats[2];
    for (int general = 0; general < 2; ++general) {
      results[general] = before;
      Scene scene(Program::PureTexture, results[general]);
      scene.SetTexture(texture);
      scene.call.sampler.filter = c.filter;
      SetBlend(scene.call.blend, c.blend);
      scene.call.blend.renderTargetWriteMask = c.mask;
      std::copy(c.color, c.color + 4, scene.constants.color);
      scene.call.allowCopyPath = general == 0;
      scene.call.stats = &stats[general];
      scene.AddPixelQuad(static_cast<float>(px), static_cast<float>(py), static_cast<float>(px + w),
                         static_cast<float>(py + h), W, H, (tx + c.offset) / W, (ty + c.offset) / H,
                         (tx + c.offset + w) / W, (ty + c.offset + h) / H);
      scene.Draw();
    }
    const std::uint64_t pixels = std::uint64_t{w} * h;
    EXPECT_EQ(stats[0].copiedPixels, c.path == Path::Copy ? pixels : 0) << c.name;
    EXPECT_EQ(stats[0].directPixels, c.path == Path::Direct ? pixels : 0) << c.name;
    EXPECT_EQ(stats[0].shadedPixels, c.path == Path::General ? pixels : 0) << c.name;
    EXPECT_EQ(stats[1].shadedPixels, pixels) << c.name;
    std::uint64_t differences = 0;
    std::uint64_t changed = 0;
    for (std::uint32_t y = 0; y < H; ++y) {
      for (std::uint32_t x = 0; x < W; ++x) {
        differences += std::memcmp(results[0].At(x, y), results[1].At(x, y), 4) != 0;
        changed += std::memcmp(results[0].At(x, y), before.At(x, y), 4) != 0;
      }
    }
    EXPECT_EQ(differences, 0u) << c.name;
    // Both drew: nearly every pixel of the rectangle changed, none outside;
    // with alpha 0 blending leaves the target as it was.
    if (c.color[3] > 0) {
      EXPECT_GT(changed, pixels * 9 / 10) << c.name;
      EXPECT_LE(changed, pixels) << c.name;
    } else {
      EXPECT_EQ(changed, 0u) << c.name;
    }
  }
}

TEST(RasterCopyPath, ATextureBlendedOntoItselfReadsEachSpanBeforeWritingIt) {
  // Undefined in Direct3D, but the direct path must not read pixels it has
  // just written: each row is blended onto itself three texels to the right.
  Image images[2] = {Image(64, 32), Image(64, 32)};
  std::mt19937 random(5);
  for (std::uint8_t& byte : images[0].bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  images[1] = images[0];
  Raster::DrawStats stats[2];
  for (int general = 0; general < 2; ++general) {
    Scene scene(Program::PureTexture, images[general]);
    scene.SetTexture(images[general]);
    scene.call.sampler.filter = 0x00;
    SetBlend(scene.call.blend, Blend::Module);
    scene.constants.color[1] = 0.5f;
    scene.call.allowCopyPath = general == 0;
    scene.call.stats = &stats[general];
    scene.AddPixelQuad(3, 0, 64, 32, 64, 32, 0, 0, 61.0f / 64, 1);
    scene.Draw();
  }
  EXPECT_EQ(stats[0].directPixels, 61u * 32);
  EXPECT_EQ(stats[1].shadedPixels, 61u * 32);
  EXPECT_EQ(images[0].bytes, images[1].bytes);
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
