// Texture sampling through draws: filters at known texel positions, address
// modes at the edges, BC1 blocks and cube maps.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

constexpr std::uint32_t FilterPoint = 0x00;
constexpr std::uint32_t FilterLinear = 0x15;

void ExpectNear(const std::uint8_t* pixel, const double expected[4], const char* what, std::uint32_t x,
                std::uint32_t y) {
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(pixel[c], expected[c], 1.0) << what << " pixel " << x << "," << y << " channel " << c;
  }
}

TEST(RasterSampling, PointAndLinearFilteringReadTheTexelsUnderPixelCentres) {
  // A 4x4 texture stretched over 8x8 pixels: pixel centre x + 0.5 maps to
  // texel coordinate x / 2 - 0.25 (texel centres at .5).
  Image texture(4, 4);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      texture.Set(x, y, static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 80), 7, 255);
    }
  }
  for (const std::uint32_t filter : {FilterPoint, FilterLinear}) {
    Image target(8, 8);
    Scene scene(Program::PureTexture, target);
    scene.SetTexture(texture);
    scene.call.sampler.filter = filter;
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
    scene.Draw();
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        double expected[4] = {0, 0, 7, 255};
        if (filter == FilterPoint) {
          expected[0] = (x / 2) * 60.0;
          expected[1] = (y / 2) * 80.0;
        } else {
          // Clamped linear interpolation between neighbouring texel centres.
          const auto axis = [](std::uint32_t p, double step) {
            const double s = std::clamp(p / 2.0 - 0.25, 0.0, 3.0);
            return s * step;
          };
          expected[0] = axis(x, 60.0);
          expected[1] = axis(y, 80.0);
        }
        ExpectNear(target.At(x, y), expected, filter == FilterPoint ? "point" : "linear", x, y);
      }
    }
  }
}

TEST(RasterSampling, AddressModesDecideWhatLiesBeyondTheEdges) {
  // Texels A, B, C, D in a row; the quad maps u from -1 to 2 over 12 pixels,
  // so pixel x samples texel floor(x - 4 + 0.5) (point filtering).
  Image texture(4, 1);
  const std::uint8_t red[4] = {10, 20, 30, 40};
  for (std::uint32_t x = 0; x < 4; ++x) {
    texture.Set(x, 0, red[x], 0, 0, 255);
  }
  struct Case {
    std::uint32_t mode;
    const char* name;
    int (*texel)(int);  // -1: the border colour
  };
  const Case cases[] = {
      {1, "wrap", [](int i) { return ((i % 4) + 4) % 4; }},
      {3, "clamp", [](int i) { return std::clamp(i, 0, 3); }},
      {2, "mirror", [](int i) { const int m = ((i % 8) + 8) % 8; return m < 4 ? m : 7 - m; }},
      {4, "border", [](int i) { return i >= 0 && i < 4 ? i : -1; }},
  };
  for (const Case& c : cases) {
    Image target(12, 1);
    Scene scene(Program::PureTexture, target);
    scene.SetTexture(texture);
    scene.call.sampler.filter = FilterPoint;
    scene.call.sampler.addressU = c.mode;
    scene.call.sampler.addressV = c.mode;
    const float border[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    std::copy(border, border + 4, scene.call.sampler.borderColor);
    scene.AddQuad(-1, -1, 1, 1, -1, 0, 2, 1);
    scene.Draw();
    for (int x = 0; x < 12; ++x) {
      const int t = c.texel(static_cast<int>(std::floor((x + 0.5) / 12.0 * 12.0 - 4.0)));
      const std::uint8_t* p = target.At(static_cast<std::uint32_t>(x), 0);
      if (t < 0) {
        EXPECT_EQ(p[0], 0) << c.name << " pixel " << x;
        EXPECT_EQ(p[1], 255) << c.name << " pixel " << x;
      } else {
        EXPECT_EQ(p[0], red[t]) << c.name << " pixel " << x;
        EXPECT_EQ(p[1], 0) << c.name << " pixel " << x;
      }
    }
  }

  // Linear filtering at the edges of a two-texel row (0 and 200) drawn over
  // four pixels: wrap blends in the opposite edge, clamp does not.
  struct LinearCase {
    std::uint32_t mode;
    double first;
    double last;
  };
  Image pair(2, 1);
  pair.Set(0, 0, 0, 0, 0, 255);
  pair.Set(1, 0, 200, 0, 0, 255);
  for (const LinearCase& c : {LinearCase{1, 0.25 * 200, 0.75 * 200}, LinearCase{3, 0, 200}}) {
    Image target(4, 1);
    Scene scene(Program::PureTexture, target);
    scene.SetTexture(pair);
    scene.call.sampler.filter = FilterLinear;
    scene.call.sampler.addressU = c.mode;
    scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
    scene.Draw();
    EXPECT_NEAR(target.At(0, 0)[0], c.first, 1.0) << "mode " << c.mode;
    EXPECT_NEAR(target.At(3, 0)[0], c.last, 1.0) << "mode " << c.mode;
  }
}

TEST(RasterSampling, TextureFormatsReadAsRgba) {
  // One colour stored in each format the device samples, drawn 1:1 with the
  // copy path off (through the filtering loops) into an RGBA target.
  struct Case {
    const char* name;
    std::uint32_t format;
    std::uint8_t stored[4];    // bytes in memory (R8: the first only)
    std::uint8_t expected[4];  // RGBA read back
  };
  const Case cases[] = {
      {"RGBA8", Raster::Format::R8G8B8A8Unorm, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"RGBA8 typeless", Raster::Format::R8G8B8A8Typeless, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"BGRA8", Raster::Format::B8G8R8A8Unorm, {30, 20, 10, 40}, {10, 20, 30, 40}},
      {"R8", Raster::Format::R8Unorm, {77, 0, 0, 0}, {77, 0, 0, 255}},
      // sRGB 188 is linear 0.5 (128); 0 and 255 stay; alpha is linear.
      {"RGBA8 sRGB", Raster::Format::R8G8B8A8UnormSrgb, {188, 0, 255, 40}, {128, 0, 255, 40}},
      {"BGRA8 sRGB", Raster::Format::B8G8R8A8UnormSrgb, {255, 0, 188, 40}, {128, 0, 255, 40}},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t filter : {FilterPoint, FilterLinear}) {
      Image texture(6, 5, c.format);
      for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) {
          std::memcpy(texture.At(x, y), c.stored, c.format == Raster::Format::R8Unorm ? 1 : 4);
        }
      }
      Image target(6, 5);
      Scene scene(Program::PureTexture, target);
      scene.SetTexture(texture);
      scene.call.sampler.filter = filter;
      scene.call.allowCopyPath = false;
      scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
      scene.Draw();
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(target.At(3, 2)[k], c.expected[k], 1.0) << c.name << " filter " << filter << " channel " << k;
      }
    }
  }
}

TEST(RasterSampling, Bc1BlocksDecodeAsFourAndThreeColourBlocks) {
  // Block 0: red (0xF800) and blue (0x001F), red > blue: four colours.
  // Block 1: the same end points swapped: three colours and transparent black.
  // Texel (x, y) of both blocks uses index (x + y) % 4.
  Image texture(8, 4, Raster::Format::BC1Unorm);
  std::uint32_t bits = 0;
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      bits |= ((x + y) % 4) << (2 * (4 * y + x));
    }
  }
  const std::uint8_t blocks[2][8] = {
      {0x00, 0xF8, 0x1F, 0x00, std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16),
       std::uint8_t(bits >> 24)},
      {0x1F, 0x00, 0x00, 0xF8, std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16),
       std::uint8_t(bits >> 24)},
  };
  std::memcpy(texture.bytes.data(), blocks, sizeof blocks);
  // Decoded by hand: red, blue, then thirds or a half and transparent black.
  const double fourColour[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
  const double threeColour[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {127.5, 0, 127.5, 255}, {0, 0, 0, 0}};

  Image target(8, 4);
  Scene scene(Program::PureTexture, target);
  scene.SetTexture(texture);
  scene.call.sampler.filter = FilterPoint;
  scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
  scene.Draw();
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      const double* expected = x < 4 ? fourColour[(x + y) % 4] : threeColour[((x - 4) + y) % 4];
      ExpectNear(target.At(x, y), expected, "bc1", x, y);
    }
  }
}

TEST(RasterSampling, TextureCoordinatesArePerspectiveCorrect) {
  // A full-screen quad whose right edge is three times as far away (w = 3)
  // as its left (w = 1): clip x runs -1..3 and w = 0.5 x + 1.5. The texture's
  // two texels meet at u = 0.5, the quad's middle in space, which is clip
  // (1, 0, 0, 2): x = 0.5 on screen, not the screen's middle.
  Image texture(2, 1);
  texture.Set(0, 0, 0, 0, 0, 255);
  texture.Set(1, 0, 255, 255, 255, 255);
  Image target(16, 4);
  Scene scene(Program::PureTexture, target);
  scene.SetTexture(texture);
  scene.call.sampler.filter = FilterPoint;
  float* m = scene.constants.mvp;
  m[12] = 0.5f;
  m[15] = 1.5f;
  scene.AddQuad(-1, -1, 3, 3, 0, 0, 1, 1);
  // AddQuad put the left corners at y = -1 and 3; the left edge must span
  // y = -1..1 at w = 1 and the right edge -3..3 at w = 3.
  scene.vertices[0].position[1] = -1;
  scene.vertices[1].position[1] = 1;
  scene.vertices[2].position[1] = 3;
  scene.vertices[3].position[1] = -3;
  scene.Draw();
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      // Pixel centre x + 0.5 lies at x / 8 - 0.9375 on screen.
      EXPECT_EQ(target.At(x, y)[0], x < 12 ? 0 : 255) << "pixel " << x << "," << y;
    }
  }
}

// Draws a full-target quad whose interpolated direction stays within 0.1 of
// `d`: positions d + a e1 + b e2, and an mvp that maps (a, b) to the screen.
void DrawDirection(Image& target, Image& cube, const float d[3]) {
  float e1[3];
  float e2[3];
  // Two unit vectors across d (d has one major component here).
  const int major = std::fabs(d[0]) >= std::fabs(d[1]) && std::fabs(d[0]) >= std::fabs(d[2])
                        ? 0
                        : (std::fabs(d[1]) >= std::fabs(d[2]) ? 1 : 2);
  for (int i = 0; i < 3; ++i) {
    e1[i] = i == (major + 1) % 3 ? 1.0f : 0.0f;
    e2[i] = i == (major + 2) % 3 ? 1.0f : 0.0f;
  }
  Scene scene(Program::Skybox, target);
  scene.SetTexture(cube, true);
  scene.call.sampler.filter = FilterPoint;
  scene.call.rasterizer.cullMode = 1;
  const float k = 10.0f;
  float* m = scene.constants.mvp;
  for (int i = 0; i < 3; ++i) {
    m[0 + i] = k * e1[i];
    m[4 + i] = k * e2[i];
    m[8 + i] = 0;
    m[12 + i] = 0;
  }
  m[3] = -k * (e1[0] * d[0] + e1[1] * d[1] + e1[2] * d[2]);
  m[7] = -k * (e2[0] * d[0] + e2[1] * d[1] + e2[2] * d[2]);
  m[11] = 0;
  m[15] = 1;
  const float ab[4][2] = {{-0.1f, -0.1f}, {-0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, -0.1f}};
  for (const auto& c : ab) {
    Vertex v{};
    for (int i = 0; i < 3; ++i) {
      v.position[i] = d[i] + c[0] * e1[i] + c[1] * e2[i];
    }
    scene.vertices.push_back(v);
  }
  scene.indices = {0, 1, 2, 2, 3, 0};
  scene.Draw();
}

TEST(RasterSampling, CubeMapsAreSampledByDirection) {
  // Faces +X, -X, +Y, -Y, +Z, -Z, each 2x2: texel (0, 0) in the face's own
  // colour, the rest grey. A direction with its minor components at the
  // face's (u, v) = (0.25, 0.25) must read texel (0, 0) of exactly that face.
  Image cube(2, 2, Raster::Format::R8G8B8A8Unorm, 6);
  cube.Fill(90, 90, 90, 255);
  for (std::uint32_t f = 0; f < 6; ++f) {
    cube.Set(0, 0, static_cast<std::uint8_t>(40 * (f + 1)), static_cast<std::uint8_t>(255 - 30 * f), 5, 255, f);
  }
  const float toTopLeft[6][3] = {
      {1, 0.5f, 0.5f}, {-1, 0.5f, -0.5f}, {-0.5f, 1, -0.5f}, {-0.5f, -1, 0.5f}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, -1},
  };
  for (std::uint32_t f = 0; f < 6; ++f) {
    Image target(4, 4);
    DrawDirection(target, cube, toTopLeft[f]);
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(target.At(x, y)[0], 40 * (f + 1)) << "face " << f << " pixel " << x << "," << y;
        EXPECT_EQ(target.At(x, y)[1], 255 - 30 * f) << "face " << f;
      }
    }
  }
  // The six axis directions themselves, against faces of one solid colour.
  Image solid(1, 1, Raster::Format::R8G8B8A8Unorm, 6);
  for (std::uint32_t f = 0; f < 6; ++f) {
    solid.Set(0, 0, static_cast<std::uint8_t>(f * 50), 1, 2, 255, f);
  }
  const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (std::uint32_t f = 0; f < 6; ++f) {
    Image target(4, 4);
    DrawDirection(target, solid, axes[f]);
    EXPECT_EQ(target.At(2, 2)[0], f * 50) << "axis " << f;
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
