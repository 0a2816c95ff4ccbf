// The output merger: the module's alpha blend state against its formula, on
// a target large enough to be drawn by several threads, and write masks.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

// Draws a quad of one constant colour over a whole target and compares the stored bytes with
// values worked out on the CPU. The helper sets the blend state that the first two tests share:
// colour becomes src * a + dst * (1 - a), alpha the larger of the two. Every case builds a new
// target and Scene, sets state and colour before Draw, and reads the target only afterwards.
void ModuleAlphaBlend(Scene& scene) {
  Raster::BlendState& b = scene.call.blend;
  b.blendEnable = true;
  b.srcBlend = 5;   // SRC_ALPHA
  b.destBlend = 6;  // INV_SRC_ALPHA
  b.blendOp = 1;    // ADD
  b.srcBlendAlpha = 2;   // ONE
  b.destBlendAlpha = 2;  // ONE
  b.blendOpAlpha = 5;    // MAX
}

TEST(RasterBlend, AlphaBlendStateFollowsItsFormula) {
  struct Case {
    float src[4];
    std::uint8_t dst[4];
  };
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f, 0.25f}, {0, 100, 200, 50}},
      {{0.2f, 0.9f, 0.6f, 0.75f}, {255, 255, 255, 255}},  // alpha max keeps the target's
      {{0.8f, 0.1f, 0.3f, 1.0f}, {10, 20, 30, 0}},
      {{0.8f, 0.1f, 0.3f, 0.0f}, {10, 20, 30, 128}},
  };
  for (const Case& c : cases) {
    Image target(320, 240);  // above the size drawn on one thread
    target.Fill(c.dst[0], c.dst[1], c.dst[2], c.dst[3]);
    Scene scene(Program::PureColor, target);
    ModuleAlphaBlend(scene);
    std::copy(c.src, c.src + 4, scene.constants.color);
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
    scene.Draw();
    // Kept in 0..255 units and unrounded. First case: red 255 * 0.25 + 0 * 0.75 = 63.75, green
    // 127.5 * 0.25 + 100 * 0.75 = 106.875, alpha max(63.75, 50) = 63.75.
    double expected[4];
    for (int k = 0; k < 3; ++k) {
      expected[k] = c.src[k] * 255.0 * c.src[3] + c.dst[k] * (1.0 - c.src[3]);
    }
    expected[3] = std::max(c.src[3] * 255.0, static_cast<double>(c.dst[3]));
    for (std::uint32_t y = 0; y < target.height; ++y) {
      for (std::uint32_t x = 0; x < target.width; ++x) {
        for (int k = 0; k < 4; ++k) {
          // The tolerance of 1 is needed because the expected value keeps its fraction while the
          // target holds whole bytes. ASSERT ends the test at the first wrong pixel rather than
          // reporting thousands.
          ASSERT_NEAR(target.At(x, y)[k], expected[k], 1.0) << "channel " << k << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(RasterBlend, WriteMaskKeepsTheMaskedChannels) {
  // Bit k enables channel k: 0x6 writes green and blue and leaves 11, 255, 255, 44.
  for (const std::uint8_t mask : {0x1, 0x6, 0x8, 0xF, 0x0}) {
    for (const bool blend : {false, true}) {
      Image target(4, 4);
      target.Fill(11, 22, 33, 44);
      Scene scene(Program::PureColor, target);
      if (blend) {
        ModuleAlphaBlend(scene);
      }
      scene.call.blend.renderTargetWriteMask = mask;
      // Opaque white gives 255 in every written channel with or without blending (255 * 1 + dst *
      // 0, and max(255, 44)), so one expectation serves both.
      const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      std::copy(color, color + 4, scene.constants.color);
      scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
      scene.Draw();
      const std::uint8_t before[4] = {11, 22, 33, 44};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(target.At(2, 2)[k], (mask & (1 << k)) ? 255 : before[k])
            << "mask " << int(mask) << " blend " << blend << " channel " << k;
      }
    }
  }
}

TEST(RasterBlend, BgraAndSrgbTargetsStoreTheirOwnLayouts) {
  // Colour (1, 0.5, 0, 1): a BGRA target holds blue first; an sRGB target
  // holds 0.5 encoded (188).
  struct Case {
    std::uint32_t format;
    std::uint8_t expected[4];
  };
  // 0.5 * 255 = 127.5 is expected to round up to 128, exactly.
  for (const Case& c : {Case{Raster::Format::B8G8R8A8Unorm, {0, 128, 255, 255}},
                        Case{Raster::Format::R8G8B8A8UnormSrgb, {255, 188, 0, 255}}}) {
    Image target(2, 2, c.format);
    Scene scene(Program::PureColor, target);
    const float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    std::copy(color, color + 4, scene.constants.color);
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
    scene.Draw();
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(target.At(1, 1)[k], c.expected[k]) << "format " << c.format << " byte " << k;
    }
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
