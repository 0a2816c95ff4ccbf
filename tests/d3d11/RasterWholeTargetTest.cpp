// Which draws the rasteriser reports, when it asks for the target's rows, as
// replacing every pixel of the target: only the full-target quad drawn
// opaquely. A draw wrongly reported so would let a shared texture show the
// image of two frames ago wherever it did not draw (SharedTargetDrawTest).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

constexpr std::uint32_t W = 16, H = 8;

// Hands out an image's rows and remembers what the draw said.
class RecordedRows final : public Raster::TargetRows {
 public:
  explicit RecordedRows(Image& image) : image_(image) {}
  std::uint8_t* Rows(bool whole) override {
    ++calls;
    this->whole = whole;
    return image_.bytes.data();
  }
  int calls = 0;
  bool whole = false;

 private:
  Image& image_;
};

void FullQuad(Scene& s) { s.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1); }

TEST(RasterWholeTarget, OnlyTheOpaqueFullTargetQuadReplacesTheTarget) {
  struct Case {
    const char* name;
    bool whole;
    std::function<void(Scene&)> setUp;
    Program program = Program::PureColor;
  };
  const Case cases[] = {
      {"full quad", true, FullQuad},
      {"full quad, texture copied 1:1", true, FullQuad, Program::PureTexture},
      {"full quad, chromatic aberration", true, FullQuad, Program::ChromaticAberration},
      {"quad past every edge", true, [](Scene& s) { s.AddQuad(-1.5f, -1.2f, 1.3f, 1.1f, 0, 0, 1, 1); }},
      {"full quad, other diagonal",
       true,
       [](Scene& s) {
         FullQuad(s);
         s.indices = {0, 1, 3, 1, 2, 3};
       }},
      {"scissor as large as the target",
       true,
       [](Scene& s) {
         FullQuad(s);
         s.call.rasterizer.scissorEnable = true;
         s.call.scissor = Raster::Rect{-4, -4, W + 4, H + 4};
       }},
      {"viewport beyond the target", true,
       [](Scene& s) {
         s.call.viewport = Raster::Viewport{-2, -3, W + 5, H + 6, 0, 1};
         FullQuad(s);
       }},
      {"depth clipping on, depth inside", true,
       [](Scene& s) {
         s.call.rasterizer.depthClipEnable = true;
         s.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1, 0.5f);
       }},
      {"one pixel short on the left", false, [](Scene& s) { s.AddPixelQuad(1, 0, W, H, W, H); }},
      {"one pixel short at the top", false, [](Scene& s) { s.AddPixelQuad(0, 1, W, H, W, H); }},
      {"one pixel short on the right", false, [](Scene& s) { s.AddPixelQuad(0, 0, W - 1, H, W, H); }},
      {"one pixel short at the bottom", false, [](Scene& s) { s.AddPixelQuad(0, 0, W, H - 1, W, H); }},
      // Its right edge runs exactly through the last column's centres, which
      // the fill rule leaves out.
      {"right edge on the last pixel centres", false, [](Scene& s) { s.AddPixelQuad(0, 0, W - 0.5f, H, W, H); }},
      {"blending on",
       false,
       [](Scene& s) {
         FullQuad(s);
         SetBlend(s.call.blend, Blend::Module);
       }},
      {"write mask RGB",
       false,
       [](Scene& s) {
         FullQuad(s);
         s.call.blend.renderTargetWriteMask = 0x07;
       }},
      {"scissor one pixel narrow",
       false,
       [](Scene& s) {
         FullQuad(s);
         s.call.rasterizer.scissorEnable = true;
         s.call.scissor = Raster::Rect{0, 0, W - 1, H};
       }},
      {"viewport one pixel small", false,
       [](Scene& s) {
         s.call.viewport = Raster::Viewport{0, 0, W, H - 1, 0, 1};
         FullQuad(s);
       }},
      {"viewport one pixel small, quad past its edges", false,
       [](Scene& s) {
         s.call.viewport = Raster::Viewport{0, 0, W, H - 1, 0, 1};
         s.AddQuad(-1.5f, -1.5f, 1.5f, 1.5f, 0, 0, 1, 1);
       }},
      {"second triangle culled",
       false,
       [](Scene& s) {
         FullQuad(s);
         s.indices = {0, 1, 2, 0, 3, 2};
       }},
      {"single triangle over the whole target",
       false,
       [](Scene& s) {
         s.AddTriangle(PixelVertex(0, H, W, H), PixelVertex(0, -2.0f * H, W, H), PixelVertex(3.0f * W, H, W, H));
       }},
      // Corners of one rectangle, but both halves hold the bottom edge: the
      // top middle is left out.
      {"halves not sharing a diagonal",
       false,
       [](Scene& s) {
         FullQuad(s);
         s.indices = {0, 2, 3, 0, 1, 3};
       }},
      {"depth clipped at one corner", false,
       [](Scene& s) {
         s.call.rasterizer.depthClipEnable = true;
         s.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1, 0.5f);
         s.vertices[2].position[2] = 3.0f;
       }},
      {"a third triangle", false,
       [](Scene& s) {
         FullQuad(s);
         s.AddTriangle(PixelVertex(0, 0, W, H), PixelVertex(4, 0, W, H), PixelVertex(0, 4, W, H));
       }},
      {"sample mask without sample 0",
       false,
       [](Scene& s) {
         FullQuad(s);
         s.call.sampleMask = 0xFFFFFFFEu;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image target(W, H);
    target.Fill(1, 2, 3, 4);  // a pixel left alone keeps these bytes
    Image texture(W, H);
    texture.Fill(200, 150, 100, 250);
    Scene scene(c.program, target);
    scene.SetTexture(texture);
    c.setUp(scene);
    RecordedRows rows(target);
    Raster::DrawCall call = scene.Call();
    call.target.data = nullptr;
    call.targetRows = &rows;
    Raster::DrawIndexed(call);
    EXPECT_EQ(rows.calls, 1) << "the rows are asked for once, drawn or not";
    EXPECT_EQ(rows.whole, c.whole);
    if (c.whole) {
      // What the claim rests on: no pixel kept what was there.
      for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) {
          const std::uint8_t* p = target.At(x, y);
          EXPECT_FALSE(p[0] == 1 && p[1] == 2 && p[2] == 3 && p[3] == 4) << "pixel " << x << "," << y << " not drawn";
        }
      }
    }
  }
}

TEST(RasterWholeTarget, RowsRefusedDrawNothing) {
  Image target(W, H);
  Scene scene(Program::PureColor, target);
  FullQuad(scene);
  struct NoRows final : Raster::TargetRows {
    std::uint8_t* Rows(bool) override { return nullptr; }
  } none;
  Raster::DrawCall call = scene.Call();
  call.targetRows = &none;  // target.data still points at the image: it must not be used
  Raster::DrawIndexed(call);
  for (const std::uint8_t byte : target.bytes) {
    ASSERT_EQ(byte, 0);
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
