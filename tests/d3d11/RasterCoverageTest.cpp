// Which pixels a draw covers: the top-left rule, culling, the viewport with y
// down, the scissor rectangle, and reads past the ends of the buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

constexpr std::uint32_t BlendOne = 2;
constexpr std::uint32_t OpAdd = 1;

void AdditiveBlending(Scene& scene) {
  scene.call.blend.blendEnable = true;
  scene.call.blend.srcBlend = BlendOne;
  scene.call.blend.destBlend = BlendOne;
  scene.call.blend.blendOp = OpAdd;
  scene.call.blend.srcBlendAlpha = BlendOne;
  scene.call.blend.destBlendAlpha = BlendOne;
  scene.call.blend.blendOpAlpha = OpAdd;
}

TEST(RasterCoverage, TopLeftRuleDrawsEveryPixelOfASharedEdgeOnce) {
  // The square (0.5, 0.5)-(8.5, 8.5) in two triangles along its diagonal,
  // added into a black target: pixel centres lie exactly on the outer edges
  // and on the diagonal. The top and left edges own their pixels, the right and
  // bottom edges do not, and the diagonal belongs to the upper-right triangle,
  // whose left edge it is.
  Image target(10, 10);
  const float corner[4][2] = {{0.5f, 0.5f}, {8.5f, 0.5f}, {8.5f, 8.5f}, {0.5f, 8.5f}};
  const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int t = 0; t < 2; ++t) {
    Scene scene(Program::PureColor, target);
    AdditiveBlending(scene);
    scene.constants.color[0] = t == 0 ? 0.0f : 0.25f;
    scene.constants.color[1] = t == 0 ? 0.25f : 0.0f;
    scene.constants.color[2] = 0.0f;
    scene.constants.color[3] = 0.0f;
    const int* v = triangles[t];
    scene.AddTriangle(PixelVertex(corner[v[0]][0], corner[v[0]][1], 10, 10),
                      PixelVertex(corner[v[1]][0], corner[v[1]][1], 10, 10),
                      PixelVertex(corner[v[2]][0], corner[v[2]][1], 10, 10));
    scene.Draw();
  }
  for (std::uint32_t y = 0; y < 10; ++y) {
    for (std::uint32_t x = 0; x < 10; ++x) {
      const bool inside = x < 8 && y < 8;
      const std::uint8_t* p = target.At(x, y);
      EXPECT_EQ(p[0], inside && x < y ? 64 : 0) << "lower-left triangle at " << x << "," << y;
      EXPECT_EQ(p[1], inside && x >= y ? 64 : 0) << "upper-right triangle at " << x << "," << y;
    }
  }
}

TEST(RasterCoverage, CullModeAndFrontWindingDecideWhichTrianglesDraw) {
  struct Case {
    std::uint32_t cullMode;  // none 1, front 2, back 3
    bool frontCounterClockwise;
    bool clockwise;  // on screen
  };
  for (std::uint32_t cull = 1; cull <= 3; ++cull) {
    for (const bool ccwFront : {false, true}) {
      for (const bool clockwise : {false, true}) {
        const Case c{cull, ccwFront, clockwise};
        Image target(4, 4);
        Scene scene(Program::PureColor, target);
        scene.call.rasterizer.cullMode = c.cullMode;
        scene.call.rasterizer.frontCounterClockwise = c.frontCounterClockwise;
        // Clockwise on screen (y down): top-left, top-right, bottom-left.
        const Vertex a = PixelVertex(0, 0, 4, 4);
        const Vertex b = PixelVertex(4, 0, 4, 4);
        const Vertex d = PixelVertex(0, 4, 4, 4);
        if (c.clockwise) {
          scene.AddTriangle(a, b, d);
        } else {
          scene.AddTriangle(a, d, b);
        }
        scene.Draw();
        const bool front = c.clockwise != c.frontCounterClockwise;
        const bool drawn = c.cullMode == 1 || (c.cullMode == 3 && front) || (c.cullMode == 2 && !front);
        EXPECT_EQ(target.At(0, 0)[3], drawn ? 255 : 0)
            << "cull " << c.cullMode << " ccw-front " << c.frontCounterClockwise << " clockwise " << c.clockwise;
      }
    }
  }
}

TEST(RasterCoverage, ViewportPutsPositiveYAtTheTopAndScissorLimitsPixels) {
  // The upper half of clip space (y > 0) drawn into the viewport (2, 4, 8x8)
  // covers rows 4..7 and columns 2..9; a scissor rectangle cuts it further.
  for (const bool scissor : {false, true}) {
    Image target(12, 12);
    Scene scene(Program::PureColor, target);
    scene.call.viewport = Raster::Viewport{2, 4, 8, 8, 0, 1};
    scene.call.rasterizer.scissorEnable = scissor;
    scene.call.scissor = Raster::Rect{0, 5, 5, 12};
    scene.AddQuad(-1, 0, 1, 1, 0, 0, 1, 1);
    scene.Draw();
    for (std::uint32_t y = 0; y < 12; ++y) {
      for (std::uint32_t x = 0; x < 12; ++x) {
        bool expected = x >= 2 && x < 10 && y >= 4 && y < 8;
        if (scissor) {
          expected = expected && x < 5 && y >= 5;
        }
        EXPECT_EQ(target.At(x, y)[3], expected ? 255 : 0) << "scissor " << scissor << " at " << x << "," << y;
      }
    }
  }
}

TEST(RasterCoverage, ReadsPastTheBuffersAreZeroAndNothingElseIsTouched) {
  // One full quad; the draw asks for far more indices than the buffer holds
  // and one index names a vertex past the end of the vertex buffer, which
  // reads as position (0, 0, 0): its triangle shrinks to the centre.
  Image target(8, 8);
  Scene scene(Program::PureColor, target);
  scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
  scene.indices[3] = 1000;  // second triangle: (1000, 3, 0)
  const Raster::DrawCall& call = scene.Call();
  Raster::DrawCall wide = call;
  wide.indexCount = 3000000;
  wide.startIndex = 0;
  Raster::DrawIndexed(wide);
  // First triangle (bottom-left, top-left, top-right): the upper-left half.
  EXPECT_EQ(target.At(1, 0)[3], 255);
  EXPECT_EQ(target.At(0, 6)[3], 255);
  // Second triangle became (centre, bottom-right, bottom-left): the lower
  // middle is drawn, the right edge above the centre is not.
  EXPECT_EQ(target.At(4, 6)[3], 255);
  EXPECT_EQ(target.At(7, 1)[3], 0);

  // A start index past the end and a null index buffer draw nothing.
  Image untouched(8, 8);
  Scene empty(Program::PureColor, untouched);
  empty.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
  Raster::DrawCall past = empty.Call();
  past.startIndex = 6;
  Raster::DrawIndexed(past);
  Raster::DrawCall noIndices = empty.Call();
  noIndices.indices.data = nullptr;
  Raster::DrawIndexed(noIndices);
  for (const std::uint8_t byte : untouched.bytes) {
    ASSERT_EQ(byte, 0);
  }
}

TEST(RasterCoverage, HostileNumbersNeverWriteOutsideTheTarget) {
  // Each case must draw without faulting (the sanitizer builds check every
  // access) and leave the padding after each target row untouched.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    void (*apply)(Scene&, float nan, float inf);
  };
  const Case cases[] = {
      {"NaN position", [](Scene& s, float n, float) { s.vertices[1].position[0] = n; }},
      {"infinite mvp", [](Scene& s, float, float i) { s.constants.mvp[0] = i; }},
      {"w crossing zero at 1e30",  // clipping rounds a new vertex to w = 0
       [](Scene& s, float, float) {
         s.constants.mvp[5] = 0;
         s.constants.mvp[12] = 1e30f;
         s.constants.mvp[15] = 0;
       }},
      {"huge texture coordinates", [](Scene& s, float, float) { s.vertices[2].red[0] = 1e30f; }},
      {"infinite texture coordinates", [](Scene& s, float, float i) { s.vertices[0].red[1] = -i; }},
      {"NaN colour", [](Scene& s, float n, float) { s.constants.color[3] = n; }},
      {"base vertex far below", [](Scene& s, float, float) { s.call.baseVertex = -2000000000; }},
      {"huge viewport", [](Scene& s, float, float) { s.call.viewport = Raster::Viewport{-1e9f, 3, 1e9f, 1e9f, 0, 1}; }},
  };
  for (const Case& c : cases) {
    for (const Program program : {Program::PureTexture, Program::Chaperone, Program::Skybox}) {
      Image texture(5, 3);
      texture.Fill(10, 20, 30, 40);
      Image target(16, 12);
      std::fill(target.bytes.begin(), target.bytes.end(), 0xA5);
      Scene scene(program, target);
      scene.SetTexture(texture, program == Program::Skybox);
      scene.call.sampler.addressU = 1;
      scene.call.rasterizer.cullMode = 1;
      scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
      c.apply(scene, nan, inf);
      scene.Draw();
      for (std::uint32_t y = 0; y < target.height; ++y) {
        for (std::uint32_t b = target.width * 4; b < target.pitch; ++b) {
          ASSERT_EQ(target.bytes[y * target.pitch + b], 0xA5) << c.name << ": padding of row " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
