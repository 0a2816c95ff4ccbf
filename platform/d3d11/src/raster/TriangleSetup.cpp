/*
 * Turns three shaded vertices into the record that spans are drawn from. SetUpTriangle snaps the
 * positions to the sub-pixel grid, drops empty and culled triangles and puts the rest in clockwise
 * order. From the snapped positions it derives pixel bounds, edges and attribute planes, and last
 * it picks the filter and the shading mode. Order matters, because Footprint reads the edges,
 * planes and affine flag already stored in the record. A false result means there is nothing to
 * draw and leaves the record untouched.
 */
#include "TriangleSetup.h"

#include <cmath>
#include <utility>

#include "ColorConversion.h"

namespace QuorD3D11::Raster {
namespace {

constexpr std::uint32_t CullFront = 2;
constexpr std::uint32_t CullBack = 3;
constexpr std::uint32_t FilterMagLinear = 0x04;
constexpr std::uint32_t FilterMinLinear = 0x10;

// The vertex pointer travels with the position, so attributes still match after the winding swap;
// it is borrowed for the duration of the setup.
struct Snapped {
  std::int64_t x;
  std::int64_t y;
  double w;
  const ShadedVertex* vertex;
};

// Screen positions beyond this (in pixels) cannot come out of the clipper's
// guard band; anything further (non-finite input) is not drawn.
constexpr double ScreenLimit = 1048576.0;

bool Snap(const SetupContext& c, const ShadedVertex& v, Snapped& out) {
  const double w = v.position[3];
  const double sx = c.viewport.topLeftX + (v.position[0] / w + 1.0) * c.viewport.width * 0.5;
  // Clip space has y upwards and the screen has y downwards, hence 1 - y/w here against x/w + 1
  // above.
  const double sy = c.viewport.topLeftY + (1.0 - v.position[1] / w) * c.viewport.height * 0.5;
  // The negated form also rejects NaN, which must not reach llround.
  if (!(std::fabs(sx) < ScreenLimit && std::fabs(sy) < ScreenLimit)) {
    return false;
  }
  out = Snapped{std::llround(sx * SubPixel), std::llround(sy * SubPixel), w, &v};
  return true;
}

// Neighbouring clockwise triangles run a shared edge in opposite directions, so exactly one of the
// two gets bias 1 for it.
Edge MakeEdge(const Snapped& a, const Snapped& b) {
  Edge e;
  e.dx = b.x - a.x;
  e.dy = b.y - a.y;
  e.x = a.x;
  e.y = a.y;
  // With the vertices clockwise on screen (y down), left edges run upwards and
  // top edges run to the right along a row.
  e.bias = (e.dy < 0 || (e.dy == 0 && e.dx > 0)) ? 1 : 0;
  return e;
}

// Solves for the gradients per pixel, with value holding the attribute at s[0]. The divisor is
// twice the triangle's area, so the caller must have ruled out zero. Corners (0,0), (4,0), (0,2)
// with values 0, 8, 6 give d = 8, dx = 16 / 8 = 2 and dy = 24 / 8 = 3.
Plane MakePlane(const Snapped s[3], double a0, double a1, double a2) {
  const double x1 = static_cast<double>(s[1].x - s[0].x) / SubPixel;
  const double y1 = static_cast<double>(s[1].y - s[0].y) / SubPixel;
  const double x2 = static_cast<double>(s[2].x - s[0].x) / SubPixel;
  const double y2 = static_cast<double>(s[2].y - s[0].y) / SubPixel;
  const double d = x1 * y2 - x2 * y1;
  Plane p;
  p.value = a0;
  p.dx = ((a1 - a0) * y2 - (a2 - a0) * y1) / d;
  p.dy = ((a2 - a0) * x1 - (a1 - a0) * x2) / d;
  return p;
}

// NaN fails the test as well, so such a colour is never taken as constant.
bool InUnitRange(const float c[4]) {
  for (int i = 0; i < 4; ++i) {
    if (!(c[i] >= 0.0f && c[i] <= 1.0f)) {
      return false;
    }
  }
  return true;
}

bool SameColor(const ShadedVertex& a, const ShadedVertex& b) {
  for (int i = 0; i < 4; ++i) {
    if (a.varyings[1][i] != b.varyings[1][i]) {
      return false;
    }
  }
  return true;
}

// Texels per pixel of TEXCOORD0 at the triangle's centre, for the choice
// between the minification and magnification halves of the filter.
double Footprint(const SetupContext& c, const SetupTriangle& t) {
  double cx = 0;
  double cy = 0;
  // Each edge starts at a different corner, so a third of every start point sums to the centroid.
  for (const Edge& e : t.edges) {
    cx += static_cast<double>(e.x) / SubPixel / 3.0;
    cy += static_cast<double>(e.y) / SubPixel / 3.0;
  }
  double d[4];
  for (int k = 0; k < 2; ++k) {
    const Plane& p = t.varyings[k];
    if (t.affine) {
      d[2 * k] = p.dx;
      d[2 * k + 1] = p.dy;
    } else {
      // The planes hold u/w and 1/w here. The quotient rule gives the slope of u itself: (slope of
      // u/w - u * slope of 1/w) / (1/w).
      const double q = t.At(t.invW, cx, cy);
      const double a = t.At(p, cx, cy) / q;
      d[2 * k] = (p.dx - a * t.invW.dx) / q;
      d[2 * k + 1] = (p.dy - a * t.invW.dy) / q;
    }
  }
  const double w = c.textureWidth;
  const double h = c.textureHeight;
  const double along_x = std::hypot(d[0] * w, d[2] * h);
  const double along_y = std::hypot(d[1] * w, d[3] * h);
  return along_x > along_y ? along_x : along_y;
}

}  // namespace

bool SetUpTriangle(const SetupContext& c, const ShadedVertex& v0, const ShadedVertex& v1, const ShadedVertex& v2,
                   SetupTriangle& t) {
  Snapped s[3];
  if (!Snap(c, v0, s[0]) || !Snap(c, v1, s[1]) || !Snap(c, v2, s[2])) {
    return false;
  }
  // Twice the signed area in squared sub-pixel units. As y grows downwards, (0,0), (1,0), (0,1)
  // gives +1 and is clockwise on screen.
  const std::int64_t area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
  if (area == 0) {
    return false;
  }
  const bool clockwise = area > 0;
  const bool front = c.frontCounterClockwise ? !clockwise : clockwise;
  if ((c.cullMode == CullBack && !front) || (c.cullMode == CullFront && front)) {
    return false;
  }
  // Facing is settled above from the original order; from here on the edge rule needs clockwise
  // corners.
  if (!clockwise) {
    std::swap(s[1], s[2]);
  }

  std::int64_t minX = s[0].x;
  std::int64_t maxX = s[0].x;
  std::int64_t minY = s[0].y;
  std::int64_t maxY = s[0].y;
  for (const Snapped& p : s) {
    minX = p.x < minX ? p.x : minX;
    maxX = p.x > maxX ? p.x : maxX;
    minY = p.y < minY ? p.y : minY;
    maxY = p.y > maxY ? p.y : maxY;
  }
  // Pixels whose centre lies within the bounds.
  std::int64_t px0 = FloorDiv(minX - SubPixel / 2 + SubPixel - 1, SubPixel);
  // The low bound rounds up and the high bound down: an extent of 1.6 to 3.4 pixels contains only
  // the centre 2.5, so both bounds are pixel 2.
  std::int64_t px1 = FloorDiv(maxX - SubPixel / 2, SubPixel);
  std::int64_t py0 = FloorDiv(minY - SubPixel / 2 + SubPixel - 1, SubPixel);
  std::int64_t py1 = FloorDiv(maxY - SubPixel / 2, SubPixel);
  px0 = px0 < c.clipLeft ? c.clipLeft : px0;
  py0 = py0 < c.clipTop ? c.clipTop : py0;
  // clipRight and clipBottom are exclusive while px1 and py1 are inclusive.
  px1 = px1 >= c.clipRight ? c.clipRight - 1 : px1;
  py1 = py1 >= c.clipBottom ? c.clipBottom - 1 : py1;
  // A thin triangle can fall between pixel centres, or lie outside the clip rectangle.
  if (px0 > px1 || py0 > py1) {
    return false;
  }
  t.minX = static_cast<std::int32_t>(px0);
  t.maxX = static_cast<std::int32_t>(px1);
  t.minY = static_cast<std::int32_t>(py0);
  t.maxY = static_cast<std::int32_t>(py1);
  t.edges[0] = MakeEdge(s[0], s[1]);
  t.edges[1] = MakeEdge(s[1], s[2]);
  t.edges[2] = MakeEdge(s[2], s[0]);
  // The origin must be the corner s[0], because the planes store their value there.
  t.originX = static_cast<double>(s[0].x) / SubPixel;
  t.originY = static_cast<double>(s[0].y) / SubPixel;

  // With equal w at all corners, attributes are linear across the screen and need no division per
  // pixel.
  t.affine = s[0].w == s[1].w && s[1].w == s[2].w;
  const double q[3] = {1.0 / s[0].w, 1.0 / s[1].w, 1.0 / s[2].w};
  t.invW = MakePlane(s, q[0], q[1], q[2]);
  for (std::uint32_t i = 0; i < 16; ++i) {
    // Each bit stands for one scalar: bit 5 is component 1 of varying 1. Unused ones get a zero
    // plane.
    if ((c.inputs & (1u << i)) == 0) {
      t.varyings[i] = Plane{};
      continue;
    }
    double a[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = s[k].vertex->varyings[i / 4][i % 4];
      if (!t.affine) {
        // Only attribute / w is linear on screen under perspective; readers divide by the invW
        // plane to recover the attribute.
        a[k] *= q[k];
      }
    }
    t.varyings[i] = MakePlane(s, a[0], a[1], a[2]);
  }

  const std::uint32_t halves = c.filter & (FilterMagLinear | FilterMinLinear);
  // When both halves agree the footprint cannot change the answer, so it is not computed.
  if (halves == 0 || halves == (FilterMagLinear | FilterMinLinear) || c.textureWidth == 0) {
    t.linear = halves != 0;
  } else {
    // Exactly one texel per pixel counts as magnification.
    const bool minifying = Footprint(c, t) > 1.0;
    t.linear = (c.filter & (minifying ? FilterMinLinear : FilterMagLinear)) != 0;
  }

  // Integer span loops for a colour that is the same at every vertex.
  const bool constant = SameColor(v0, v1) && SameColor(v1, v2) && InUnitRange(v0.varyings[1]);
  // Varying colours store zero here. In color16, 65536 is 1.0, so 0.5 becomes 32768.
  for (int i = 0; i < 4; ++i) {
    const float value = constant ? v0.varyings[1][i] : 0.0f;
    t.color88[i] = FloatTo88(value);
    t.color16[i] = static_cast<std::uint32_t>(std::lround(static_cast<double>(value) * 65536.0));
  }
  // Generic, with both shortcuts off, is the fallback for whatever the tests below do not accept.
  t.mode = ShadeMode::Generic;
  t.copyable = false;
  t.direct = false;
  if (constant && c.pixelProgram == QuorShaderPrograms::Program::PureColor) {
    t.mode = ShadeMode::Color;
  } else if (constant && t.affine && c.pixelProgram == QuorShaderPrograms::Program::PureTexture &&
             c.textureWidth != 0) {
    // Texel coordinates must stay inside the range of the 40.24 fixed-point
    // stepping; a triangle reaching further is drawn the generic way.
    bool small = true;
    for (const Snapped& p : s) {
      const double u = p.vertex->varyings[0][0] * static_cast<double>(c.textureWidth);
      const double v = p.vertex->varyings[0][1] * static_cast<double>(c.textureHeight);
      small = small && std::fabs(u) < 1048576.0 && std::fabs(v) < 1048576.0;
    }
    if (small) {
      t.mode = ShadeMode::TextureAffine;
      // Copying texels unchanged needs a colour of exactly 1.0 in all four channels, since any
      // other would scale them.
      t.copyable = c.copyableDraw && t.color16[0] == 65536 && t.color16[1] == 65536 && t.color16[2] == 65536 &&
                   t.color16[3] == 65536;
      t.direct = c.directDraw;
    }
  }
  return true;
}

}  // namespace QuorD3D11::Raster
