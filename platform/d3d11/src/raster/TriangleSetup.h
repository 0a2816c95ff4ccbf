// A triangle ready to rasterise: vertices snapped to 1/256 pixel, edge
// functions with Direct3D's top-left rule, its pixel bounds, and attribute
// planes in screen space (perspective-correct unless all three w are equal).
#pragma once

#include <cstdint>

#include "VertexPrograms.h"

namespace QuorD3D11::Raster {

inline constexpr std::int64_t SubPixel = 256;

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// a(px, py) = value + dx * (px - originX) + dy * (py - originY), with px, py in
// pixels (pixel centres at .5).
struct Plane {
  double value = 0.0;
  double dx = 0.0;
  double dy = 0.0;
};

struct Edge {
  std::int64_t dx;  // end minus start, 1/256 pixel
  std::int64_t dy;
  std::int64_t x;  // start
  std::int64_t y;
  std::int64_t bias;  // 1 for a top or left edge: a pixel centre on it is inside

  // Narrows [begin, end) to the pixels of row `row` inside this edge.
  void Limit(std::int64_t row, std::int64_t& begin, std::int64_t& end) const {
    const std::int64_t py = row * SubPixel + SubPixel / 2;
    // E(x) = dx * (py - y) - dy * (x * 256 + 128 - x0); inside when E + bias > 0.
    const std::int64_t k = dx * (py - y) - dy * (SubPixel / 2 - x) + bias;
    const std::int64_t s = dy * SubPixel;
    if (s == 0) {
      if (k <= 0) {
        end = begin;
      }
    } else if (s > 0) {
      const std::int64_t last = FloorDiv(k + s - 1, s);  // first x outside
      end = last < end ? last : end;
    } else {
      const std::int64_t first = FloorDiv(-k, -s) + 1;
      begin = first > begin ? first : begin;
    }
  }
};

enum class ShadeMode : std::uint8_t {
  Generic,        // per pixel in float (PixelPrograms)
  Color,          // constant colour
  TextureAffine,  // PureTexture without perspective, constant colour: integer loop
};

struct SetupTriangle {
  Edge edges[3];
  std::int32_t minX;  // pixel bounds, inclusive, inside the clip rectangle
  std::int32_t maxX;
  std::int32_t minY;
  std::int32_t maxY;
  double originX;  // vertex 0, pixels
  double originY;
  bool affine;
  bool linear;  // the filter half (minification or magnification) is linear
  bool copyable;  // the copy path may draw its spans (see TileRenderer)
  bool direct;    // DirectSpan may draw its spans
  ShadeMode mode;
  std::uint32_t color88[4];  // ShadeMode::Color and TextureAffine
  std::uint32_t color16[4];  // the same as 1/65536 weights
  Plane invW;                // 1 / w (perspective only)
  Plane varyings[16];        // varying (divided by w unless affine), 4 * register + component

  double At(const Plane& p, double px, double py) const {
    return p.value + p.dx * (px - originX) + p.dy * (py - originY);
  }
};

struct SetupContext {
  Viewport viewport;
  std::int32_t clipLeft;  // the pixels a draw may touch: [left, right) x [top, bottom)
  std::int32_t clipTop;
  std::int32_t clipRight;
  std::int32_t clipBottom;
  std::uint32_t cullMode;
  bool frontCounterClockwise;
  std::uint32_t inputs;  // PixelProgramInputs
  QuorShaderPrograms::Program pixelProgram;
  std::uint32_t filter;
  std::uint32_t textureWidth;  // 0 without a texture
  std::uint32_t textureHeight;
  bool copyableDraw;  // state allows the copy path (program, blending, formats)
  bool directDraw;    // state allows DirectSpan (program, blending, formats)
};

// Sets up one triangle; false when it is culled, degenerate or covers no
// pixel of the clip rectangle.
bool SetUpTriangle(const SetupContext& context, const ShadedVertex& v0, const ShadedVertex& v1,
                   const ShadedVertex& v2, SetupTriangle& out);

}  // namespace QuorD3D11::Raster
