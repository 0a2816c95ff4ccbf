// The filtered span (a texture drawn scaled: filtered, tinted, blended and
// stored in one pass) and the direct path's 1:1 spans against the general
// path they stand in for, in the cases where they could part: texture edges (clamped, wrapped, mirrored)
// and the last column and row, texel centres, spans that end mid-block,
// colours with a full channel, texels of alpha 0 and 1, and every format a
// texture is sampled in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "raster/SpanColors.h"
#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

constexpr std::uint32_t Rgba = Raster::Format::R8G8B8A8Unorm;
constexpr std::uint32_t Bgra = Raster::Format::B8G8R8A8Unorm;
constexpr std::uint32_t Point = 0x00;
constexpr std::uint32_t Linear = 0x15;
constexpr std::uint32_t Wrap = 1;
constexpr std::uint32_t Mirror = 2;
constexpr std::uint32_t Clamp = 3;

// Whether this machine runs the filtered span at all.
bool FilteredSpansRun() {
#if QUOR_RASTER_AVX2
  return Raster::RasterHasAvx2();
#else
  return false;
#endif
}

// Random texels; 8-bit ones also get runs of alpha 0 and of alpha 255, where
// the blend's rounding meets its ends.
void FillTexels(Image& image, std::mt19937& random) {
  for (std::uint8_t& byte : image.bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  if (TexelBytes(image.format) != 4 || IsBc1(image.format)) {
    return;
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // Runs of 11: longer than the fast paths' blocks of eight, at every
      // phase against them.
      const std::uint32_t run = (x + 3 * y) / 11 % 4;
      if (run < 2) image.At(x, y)[3] = run == 0 ? 0 : 255;
    }
  }
}

struct Geometry {
  std::uint32_t textureWidth, textureHeight;
  std::uint32_t targetWidth, targetHeight;
  float u0, v0, u1, v1;  // over the whole target
  std::uint32_t filter = Linear;
  std::uint32_t address = Clamp;
  float degrees = 0;  // the quad turned about the target's centre
};

struct Look {
  std::uint32_t textureFormat = Rgba;
  std::uint32_t targetFormat = Rgba;
  Blend blend = Blend::Module;
  float color[4] = {1, 1, 1, 1};
};

struct Drawn {
  Image image;
  Raster::DrawStats stats;
};

// The quad of `g` onto a copy of `before`, with the fast paths or without.
Drawn DrawQuad(const Geometry& g, const Look& look, Image& texture, const Image& before, bool fast) {
  Drawn drawn{before, {}};
  Scene scene(Program::PureTexture, drawn.image);
  scene.SetTexture(texture);
  scene.call.sampler.filter = g.filter;
  scene.call.sampler.addressU = scene.call.sampler.addressV = g.address;
  SetBlend(scene.call.blend, look.blend);
  std::copy(look.color, look.color + 4, scene.constants.color);
  scene.call.allowCopyPath = fast;
  scene.call.stats = &drawn.stats;
  if (g.degrees == 0) {
    scene.AddQuad(-1, -1, 1, 1, g.u0, g.v0, g.u1, g.v1);
  } else {
    // Corners turned in pixels (the target need not be square), back to
    // clip space.
    const double turn = g.degrees * 3.14159265358979 / 180;
    const double w = g.targetWidth;
    const double h = g.targetHeight;
    const auto corner = [&](double x, double y, float u, float v) {
      const double dx = (x - 0.5) * w * 0.8;
      const double dy = (y - 0.5) * h * 0.8;
      const double px = w / 2 + dx * std::cos(turn) - dy * std::sin(turn);
      const double py = h / 2 + dx * std::sin(turn) + dy * std::cos(turn);
      const float cx = static_cast<float>(px / w * 2 - 1);
      const float cy = static_cast<float>(1 - py / h * 2);
      return Vertex{{cx, cy, 0}, {u, v}, {u, v}, {u, v}, 1};
    };
    const Vertex a = corner(0, 0, g.u0, g.v0);
    const Vertex b = corner(1, 0, g.u1, g.v0);
    const Vertex c = corner(1, 1, g.u1, g.v1);
    const Vertex d = corner(0, 1, g.u0, g.v1);
    scene.AddTriangle(a, b, c);
    scene.AddTriangle(a, c, d);
    scene.call.rasterizer.cullMode = 1;  // none: whichever way the corners turn
  }
  scene.Draw();
  return drawn;
}

// How many of the shaded pixels the filtered span should draw: all but those
// of spans too short for it (under eight pixels, where a quad's diagonal
// cuts a row), some, or none.
enum class Fast { Most, Some, None };

// Draws both ways and compares every byte of the targets; returns the fast
// draw's counts.
Raster::DrawStats ExpectSameAsGeneral(const std::string& name, const Geometry& g, const Look& look, std::mt19937& random) {
  Image texture(g.textureWidth, g.textureHeight, look.textureFormat);
  FillTexels(texture, random);
  Image before(g.targetWidth, g.targetHeight, look.targetFormat);
  FillTexels(before, random);
  const Drawn fast = DrawQuad(g, look, texture, before, true);
  const Drawn general = DrawQuad(g, look, texture, before, false);
  EXPECT_EQ(general.stats.filteredPixels, 0u) << name;
  EXPECT_GT(general.stats.shadedPixels, 0u) << name;
  EXPECT_EQ(fast.stats.shadedPixels + fast.stats.directPixels + fast.stats.copiedPixels, general.stats.shadedPixels)
      << name;
  std::uint64_t differences = 0;
  std::string first;
  for (std::uint32_t y = 0; y < g.targetHeight; ++y) {
    for (std::uint32_t x = 0; x < g.targetWidth; ++x) {
      if (std::memcmp(fast.image.At(x, y), general.image.At(x, y), 4) != 0 && differences++ == 0) {
        first = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  EXPECT_EQ(differences, 0u) << name << first;
  // Nothing past the rows either (the padding of each row).
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < fast.image.bytes.size(); ++i) bytes += fast.image.bytes[i] != general.image.bytes[i];
  EXPECT_EQ(bytes, 0u) << name;
  return fast.stats;
}

void ExpectFiltered(const std::string& name, const Raster::DrawStats& stats, Fast expected) {
  const std::uint64_t filtered = stats.filteredPixels;
  const std::uint64_t shaded = stats.shadedPixels;
  if (!FilteredSpansRun() || expected == Fast::None) {
    EXPECT_EQ(filtered, 0u) << name;
  } else if (expected == Fast::Most) {
    EXPECT_LE(filtered, shaded) << name;
    EXPECT_GE(filtered, shaded - shaded / 100) << name;
  } else {
    EXPECT_GT(filtered, 0u) << name;
    EXPECT_LT(filtered, shaded) << name;
  }
}

TEST(RasterFastPath, FilteredSpansEqualTheGeneralPathAtEdgesAndScales) {
  // Texel centres of column 0 and the last column on the first and the last
  // pixel of a row (and likewise rows): every texel inside, at its limits.
  const float edgeU0 = (0.5f - 0.5f * 300 / 262) / 301;
  const float edgeU1 = (300.5f + 0.5f * 300 / 262) / 301;
  const float edgeV0 = (0.5f - 0.5f * 156 / 140) / 157;
  const float edgeV1 = (156.5f + 0.5f * 156 / 140) / 157;
  struct Case {
    const char* name;
    Geometry g;
    Fast expected;
  };
  const Case cases[] = {
      {"minified inside the texture", {301, 157, 263, 141, 0.05f, 0.04f, 0.93f, 0.97f}, Fast::Most},
      {"magnified 2.5 times", {301, 157, 263, 141, 0.25f, 0.25f, 0.6f, 0.55f}, Fast::Most},
      {"mirrored in u", {301, 157, 263, 141, 0.93f, 0.04f, 0.05f, 0.97f}, Fast::Most},
      {"through the rasteriser's threads", {1031, 517, 700, 400, 0.02f, 0.01f, 0.97f, 0.99f}, Fast::Most},
      {"from texel centre to texel centre", {301, 157, 263, 141, edgeU0, edgeV0, edgeU1, edgeV1}, Fast::Some},
      {"the whole texture, clamped at its edges", {301, 157, 263, 141, 0, 0, 1, 1}, Fast::Some},
      {"beyond the texture, wrapped", {301, 157, 263, 141, -0.3f, 0.1f, 1.4f, 0.9f, Linear, Wrap}, Fast::Some},
      {"beyond the texture, mirrored", {64, 48, 263, 141, -0.6f, -0.2f, 1.7f, 1.1f, Linear, Mirror}, Fast::Some},
      {"a narrow target: spans of every length", {301, 157, 13, 40, 0.1f, 0.1f, 0.3f, 0.9f}, Fast::Some},
      {"minified past what a span keeps", {5200, 4, 2100, 6, 0, 0, 1, 1}, Fast::Some},
      {"point sampled", {301, 157, 263, 141, 0.05f, 0.04f, 0.93f, 0.97f, Point}, Fast::None},
      {"turned", {301, 157, 263, 141, 0.05f, 0.04f, 0.93f, 0.97f, Linear, Clamp, 20}, Fast::None},
  };
  std::mt19937 random(21);
  for (const Case& c : cases) {
    Look look;
    const float tint[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    std::copy(tint, tint + 4, look.color);
    ExpectFiltered(c.name, ExpectSameAsGeneral(c.name, c.g, look, random), c.expected);
  }
}

TEST(RasterFastPath, FilteredSpansEqualTheGeneralPathForEveryBlendColourAndByteOrder) {
  const Geometry g{301, 157, 263, 141, 0.05f, 0.04f, 0.93f, 0.97f};
  struct Formats {
    std::uint32_t texture, target;
  };
  const Formats formats[] = {{Rgba, Rgba},
                             {Bgra, Rgba},
                             {Rgba, Bgra},
                             {Bgra, Bgra},
                             {Raster::Format::R8G8B8A8Typeless, Raster::Format::B8G8R8A8Typeless},
                             {Rgba, Raster::Format::R8G8B8A8UnormSrgb}};
  const Blend blends[] = {Blend::Off, Blend::Module, Blend::Over, Blend::Additive};
  const float colors[][4] = {{1, 1, 1, 1}, {0.9f, 0.8f, 0.7f, 0.6f}, {1, 0.5f, 1, 0.25f}, {0.3f, 0.6f, 0.9f, 0}};
  std::mt19937 random(23);
  for (const Formats& f : formats) {
    for (const Blend blend : blends) {
      for (const auto& color : colors) {
        Look look;
        look.textureFormat = f.texture;
        look.targetFormat = f.target;
        look.blend = blend;
        std::copy(color, color + 4, look.color);
        const std::string name = "formats " + std::to_string(f.texture) + " -> " + std::to_string(f.target) +
                                 ", blend " + std::to_string(static_cast<int>(blend)) + ", colour " +
                                 std::to_string(color[0]) + " " + std::to_string(color[1]) + " " +
                                 std::to_string(color[2]) + " " + std::to_string(color[3]);
        const bool direct = blend != Blend::Additive && f.target != Raster::Format::R8G8B8A8UnormSrgb;
        ExpectFiltered(name, ExpectSameAsGeneral(name, g, look, random), direct ? Fast::Most : Fast::None);
      }
    }
  }
}

TEST(RasterFastPath, EverySampledFormatDrawsAsTheGeneralPathDoes) {
  const std::uint32_t formats[] = {
      Rgba,
      Raster::Format::R8G8B8A8Typeless,
      Raster::Format::R8G8B8A8UnormSrgb,
      Bgra,
      Raster::Format::B8G8R8A8Typeless,
      Raster::Format::B8G8R8A8UnormSrgb,
      Raster::Format::R8Unorm,
      Raster::Format::BC1Unorm,
      Raster::Format::BC1UnormSrgb,
      Raster::Format::R16G16B16A16Float,
      Raster::Format::R16G16B16A16Unorm,
      Raster::Format::R10G10B10A2Unorm,
      Raster::Format::R11G11B10Float,
      Raster::Format::R32G32B32A32Float,
      Raster::Format::R32G32B32Float,
      Raster::Format::R32G32Float,
      Raster::Format::R32Float,
      Raster::Format::R32FloatX8X24Typeless,
  };
  // Scaled and filtered; 1:1 point sampled; 1:1 at texel centres, filtered.
  const Geometry geometries[] = {{96, 64, 77, 53, 0.05f, 0.04f, 0.93f, 0.97f},
                                 {77, 53, 77, 53, 0, 0, 1, 1, Point},
                                 {77, 53, 77, 53, 0, 0, 1, 1, Linear}};
  std::mt19937 random(29);
  for (const std::uint32_t format : formats) {
    const bool eightBit = format == Rgba || format == Bgra || format == Raster::Format::R8G8B8A8Typeless ||
                          format == Raster::Format::B8G8R8A8Typeless;
    for (std::size_t k = 0; k < std::size(geometries); ++k) {
      for (const bool white : {true, false}) {
        for (const Blend blend : {Blend::Off, Blend::Module, Blend::Over}) {
          Look look;
          look.textureFormat = format;
          look.blend = blend;
          if (!white) look.color[1] = 0.75f;
          const std::string name = "format " + std::to_string(format) + ", geometry " + std::to_string(k) +
                                   (white ? ", white" : ", tinted") + ", blend " + std::to_string(static_cast<int>(blend));
          // 1:1 spans are the direct path's.
          const Raster::DrawStats stats = ExpectSameAsGeneral(name, geometries[k], look, random);
          ExpectFiltered(name, stats, eightBit && k == 0 ? Fast::Most : Fast::None);
        }
      }
    }
  }
}

TEST(RasterFastPath, ATextureDrawnScaledOntoItselfReadsEachSpanBeforeWritingIt) {
  // Undefined in Direct3D; the general path reads every texel of a span
  // before it writes the span, and so must the filtered span, also where it
  // leaves the pixels at a clamped edge to the general path.
  struct Case {
    const char* name;
    float top, bottom;  // of the quad, in pixels
    float u0, v0, u1, v1;
    Fast expected;
  };
  // Wrapped, the pixels past the texture's edges read texels that pixels
  // inside it write, in the same row.
  const Case cases[] = {{"inside the texture", 3, 97, 0.02f, 0.01f, 0.83f, 0.9f, Fast::Most},
                        {"past its wrapped edges", 0, 100, -0.2f, 0, 1.2f, 1, Fast::None}};
  std::mt19937 random(31);
  for (const Case& c : cases) {
    Image images[2] = {Image(120, 100), Image(120, 100)};
    FillTexels(images[0], random);
    images[1] = images[0];
    Raster::DrawStats stats[2];
    for (int general = 0; general < 2; ++general) {
      Scene scene(Program::PureTexture, images[general]);
      scene.SetTexture(images[general]);
      SetBlend(scene.call.blend, Blend::Module);
      scene.call.sampler.addressU = scene.call.sampler.addressV = Wrap;
      scene.constants.color[2] = 0.5f;
      scene.call.allowCopyPath = general == 0;
      scene.call.stats = &stats[general];
      scene.AddPixelQuad(5, c.top, 117, c.bottom, 120, 100, c.u0, c.v0, c.u1, c.v1);
      scene.Draw();
    }
    ExpectFiltered(c.name, stats[0], c.expected);
    EXPECT_TRUE(images[0].bytes == images[1].bytes) << c.name;
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
