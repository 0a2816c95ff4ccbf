// The six built-in programs on small targets, each against what its vertex
// and pixel halves compute.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

constexpr std::uint32_t FilterPoint = 0x00;

void ExpectPixel(const Image& target, std::uint32_t x, std::uint32_t y, const double expected[4], const char* what) {
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(target.At(x, y)[c], expected[c], 1.0) << what << " pixel " << x << "," << y << " channel " << c;
  }
}

TEST(RasterPrograms, PureColorPureTextureAndTextComputeTheirColours) {
  Image texture(2, 2);
  texture.Fill(200, 100, 50, 240);
  struct Case {
    Program program;
    const char* name;
    double expected[4];
  };
  // Colour (0.2, 0.4, 0.6, 0.5); the text vertices carry green pair (0.1, 0.9)
  // and blue pair x 0.3.
  const Case cases[] = {
      {Program::PureColor, "PureColor", {0.2 * 255, 0.4 * 255, 0.6 * 255, 0.5 * 255}},
      {Program::PureTexture, "PureTexture", {200 * 0.2, 100 * 0.4, 50 * 0.6, 240 * 0.5}},
      {Program::Text, "Text", {0.1 * 255, 0.9 * 255, 0.3 * 255, 200 * 0.5}},
  };
  for (const Case& c : cases) {
    Image target(4, 4);
    Scene scene(c.program, target);
    scene.SetTexture(texture);
    const float color[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    std::copy(color, color + 4, scene.constants.color);
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
    for (Vertex& v : scene.vertices) {
      v.green[0] = 0.1f;
      v.green[1] = 0.9f;
      v.blue[0] = 0.3f;
    }
    scene.Draw();
    for (std::uint32_t i = 0; i < 16; ++i) {
      ExpectPixel(target, i % 4, i / 4, c.expected, c.name);
    }
  }
}

TEST(RasterPrograms, ChromaticAberrationTakesEachChannelAtItsOwnCoordinates) {
  // Texels 0..3 of a row hold distinct channels; the red pair points at texel
  // 1, the green pair at texel 2, the blue pair at texel 3; the tenth float
  // scales the colour.
  Image texture(4, 1);
  texture.Set(0, 0, 9, 9, 9, 9);
  texture.Set(1, 0, 200, 1, 2, 3);
  texture.Set(2, 0, 4, 180, 5, 6);
  texture.Set(3, 0, 7, 8, 160, 10);
  Image target(3, 3);
  Scene scene(Program::ChromaticAberration, target);
  scene.SetTexture(texture);
  scene.call.sampler.filter = FilterPoint;
  scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
  for (Vertex& v : scene.vertices) {
    v.red[0] = 1.5f / 4;
    v.green[0] = 2.5f / 4;
    v.blue[0] = 3.5f / 4;
    v.red[1] = v.green[1] = v.blue[1] = 0.5f;
    v.tenth = 0.5f;
  }
  scene.Draw();
  const double expected[4] = {100, 90, 80, 255};
  for (std::uint32_t i = 0; i < 9; ++i) {
    ExpectPixel(target, i % 3, i / 3, expected, "ChromaticAberration");
  }
}

TEST(RasterPrograms, ChaperoneFadesByDistanceFromOriginAndPlane) {
  // Vertices at clip positions (x, y, 0) with an identity mvp; the model
  // translates by (0, 0, d), so the world position at a pixel is (x, y, d), and
  // the vertices' normal (0, 0, 3) makes the plane distance |d|. The fade
  // f = 0.2 - 0.2 * min(2.5 * (|d| - 0.2), 1) is above 0.2 for |d| < 0.2.
  Image texture(1, 1);
  texture.Fill(30, 60, 90, 255);
  for (const float d : {0.1f, 0.3f, 0.7f}) {
    Image target(8, 8);
    Scene scene(Program::Chaperone, target);
    scene.SetTexture(texture);
    scene.constants.model[11] = d;  // row 2, column 3: the translation's z
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
    for (Vertex& v : scene.vertices) {
      v.green[0] = 0;
      v.green[1] = 0;
      v.blue[0] = 3;
    }
    scene.Draw();
    const double fade = 0.2 - 0.2 * std::min(2.5 * (std::fabs(d) - 0.2), 1.0);
    if (d < 0.2f) {
      EXPECT_GT(fade, 0.2);
    }
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        const double wx = (x + 0.5) / 4.0 - 1.0;
        const double wy = 1.0 - (y + 0.5) / 4.0;
        const double length = std::sqrt(wx * wx + wy * wy + d * d);
        const double alpha = std::max(1.0 - 1.25 * length, fade);
        const double expected[4] = {30, 60, 90, std::clamp(alpha, 0.0, 1.0) * 255};
        ExpectPixel(target, x, y, expected, d < 0.2f ? "Chaperone near the plane" : "Chaperone");
      }
    }
  }
}

TEST(RasterPrograms, SkyboxStaysAtTheFarEndWherePositionsLieBeyondIt) {
  // With depth clipping on, a quad at z = 5 (beyond w = 1) is clipped away
  // for PureColor; Skybox writes depth = w and still draws, sampling the cube
  // in the direction of the position (+Z here).
  Image cube(1, 1, Raster::Format::R8G8B8A8Unorm, 6);
  for (std::uint32_t f = 0; f < 6; ++f) {
    cube.Set(0, 0, static_cast<std::uint8_t>(f * 40), 0, 0, 255, f);
  }
  for (const Program program : {Program::PureColor, Program::Skybox}) {
    Image target(4, 4);
    Scene scene(program, target);
    scene.SetTexture(cube, true);
    scene.call.rasterizer.depthClipEnable = true;
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1, 5.0f);
    scene.Draw();
    if (program == Program::Skybox) {
      EXPECT_EQ(target.At(1, 1)[0], 4 * 40);
      EXPECT_EQ(target.At(1, 1)[3], 255);
    } else {
      EXPECT_EQ(target.At(1, 1)[3], 0);
    }
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
