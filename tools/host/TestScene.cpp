#include "tools/host/TestScene.h"

#include <algorithm>
#include <cmath>

namespace QuorHost {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kVerticalFov = 100.0 * kPi / 180.0;
constexpr double kStandingHeight = 1.6;
constexpr double kHalfInterocular = 0.032;
constexpr int kGridLines = 20;       // ground lines at -20 .. 20 m along x and z
constexpr int kMeridians = 12;       // sky lines every 30 degrees of heading
constexpr double kMinLineWidth = 1.5;  // pixels either side of a line, at least

struct Vec {
  double x, y, z;
  Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec operator*(double s) const { return {x * s, y * s, z * s}; }
  double dot(Vec o) const { return x * o.x + y * o.y + z * o.z; }
};

// The rotation of the pose's quaternion as a function on vectors.
struct Rotation {
  double m[3][3];
  explicit Rotation(const Pose& pose) {
    double x = pose.orientation[0], y = pose.orientation[1], z = pose.orientation[2], w = pose.orientation[3];
    double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n > 1e-6)) {
      x = y = z = 0;
      w = 1;
    } else {
      x /= n, y /= n, z /= n, w /= n;
    }
    m[0][0] = 1 - 2 * (y * y + z * z), m[0][1] = 2 * (x * y - z * w), m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w), m[1][1] = 1 - 2 * (x * x + z * z), m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w), m[2][1] = 2 * (y * z + x * w), m[2][2] = 1 - 2 * (x * x + y * y);
  }
  Vec operator()(Vec v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
};

uint32_t Pack(Rgba c) {
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// A half-open range of columns.
struct Span {
  int lo, hi;
  bool empty() const { return lo >= hi; }
  Span operator&(Span o) const { return {std::max(lo, o.lo), std::min(hi, o.hi)}; }
};

// Columns px of [0, width) where a * px + b > 0.
Span Positive(double a, double b, int width) {
  if (a == 0) return b > 0 ? Span{0, width} : Span{0, 0};
  double c = -b / a;
  // Clamp before converting: c may be far outside the row.
  double cl = std::clamp(c, -1.0, double(width) + 1.0);
  if (a > 0) return Span{std::max(0, int(std::floor(cl)) + 1), width};
  return Span{0, std::min(width, int(std::ceil(cl)))};
}

void Fill(uint32_t* row, Span span, uint32_t value) {
  if (!span.empty()) std::fill(row + span.lo, row + span.hi, value);
}

void FillRect(uint32_t* pixels, int width, int height, double left, double top, double right, double bottom,
              uint32_t value) {
  int x0 = std::clamp(int(left * width), 0, width), x1 = std::clamp(int(right * width), 0, width);
  int y0 = std::clamp(int(top * height), 0, height), y1 = std::clamp(int(bottom * height), 0, height);
  for (int y = y0; y < y1; ++y) Fill(pixels + size_t(height - 1 - y) * width, {x0, x1}, value);
}

}  // namespace

TestScene::TestScene(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  tanY_ = std::tan(kVerticalFov / 2);
  tanX_ = tanY_ * width_ / height_;
}

Rgba TestScene::worldColorAt(const Pose& pose, double x, double y) const {
  Rotation rotate(pose);
  Vec d = rotate({(2 * x - 1) * tanX_, (1 - 2 * y) * tanY_, 1});
  return d.y > 0 ? SceneColors::kSky : SceneColors::kGround;
}

void TestScene::draw(SceneKind kind, Eye eye, const Pose& pose, uint64_t frame, uint32_t* pixels) const {
  const int w = width_, h = height_;
  if (kind == SceneKind::Overlay) {
    std::fill(pixels, pixels + size_t(w) * h, Pack(SceneColors::kClear));
    FillRect(pixels, w, h, SceneLayout::kPanelLeft, SceneLayout::kPanelTop, SceneLayout::kPanelRight,
             SceneLayout::kPanelBottom, Pack(SceneColors::kPanel));
    return;
  }

  Rotation rotate(pose);
  // The view direction through column px of a row is px * u + v (a linear
  // function), so every line of the world is a linear test along the row.
  const Vec u = rotate({tanX_ * 2.0 / w, 0, 0});
  const Vec dv = rotate({0, -tanY_ * 2.0 / h, 0});  // one row down
  const Vec rowStart = rotate({tanX_ * (1.0 / w - 1.0), tanY_ * (1.0 - 1.0 / h), 1});

  const Vec eyeOffset = rotate({eye == Eye::Left ? -kHalfInterocular : kHalfInterocular, 0, 0});
  const Vec eyePos = eyeOffset + Vec{pose.position[0], pose.position[1], pose.position[2]};
  const double height = std::max(0.1, kStandingHeight + eyePos.y);

  // A line of the world is where n.d = 0 for its plane's normal n through
  // the eye; along a row n.d is a * px + b, and b grows by db per row.
  struct Line {
    double a, invA, b0, db, halfWidth;
    Span span(int y, int w) const {
      double b = b0 + db * y;
      if (a == 0) return std::abs(b) <= halfWidth ? Span{0, w} : Span{0, 0};
      double centre = -b * invA, half = halfWidth * std::abs(invA);
      double lo = std::clamp(std::ceil(centre - half), 0.0, double(w));
      double hi = std::clamp(std::floor(centre + half) + 1, 0.0, double(w));
      return Span{int(lo), int(hi)};
    }
  };
  // Lines keep their look at any image size.
  const double lineWidth = std::max(kMinLineWidth, w / 400.0);
  auto makeLine = [&](Vec n) {
    double a = n.dot(u), db = n.dot(dv);
    // Distance in pixels from the line: |n.d| over the gradient of n.d.
    return Line{a, a == 0 ? 0 : 1 / a, n.dot(rowStart), db, lineWidth * std::sqrt(a * a + db * db)};
  };
  std::vector<Line> groundLines;
  for (int k = -kGridLines; k <= kGridLines; ++k) {
    groundLines.push_back(makeLine({-height, -(k - eyePos.x), 0}));  // the line x = k
    groundLines.push_back(makeLine({0, k - eyePos.z, height}));       // the line z = k
  }
  // The meridians of the sky, each with the direction that makes its front half.
  std::vector<std::pair<Line, Vec>> meridians;
  for (int j = 0; j < kMeridians; ++j) {
    double heading = 2 * kPi * j / kMeridians;
    meridians.push_back({makeLine({std::cos(heading), 0, -std::sin(heading)}), {std::sin(heading), 0, std::cos(heading)}});
  }

  const uint32_t sky = Pack(SceneColors::kSky), ground = Pack(SceneColors::kGround);
  const uint32_t grid = Pack(SceneColors::kGrid), meridian = Pack(SceneColors::kMeridian);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = pixels + size_t(h - 1 - y) * w;
    const Vec v = rowStart + dv * y;
    Span skySpan = Positive(u.y, v.y, w);
    Span groundSpan = skySpan.lo > 0 ? Span{0, skySpan.lo} : Span{skySpan.hi, w};
    if (skySpan.empty()) groundSpan = {0, w};
    Fill(row, skySpan, sky);
    Fill(row, groundSpan, ground);
    if (!groundSpan.empty()) {
      for (const Line& line : groundLines) Fill(row, line.span(y, w) & groundSpan, grid);
    }
    if (!skySpan.empty()) {
      for (const auto& [line, front] : meridians) {
        Fill(row, line.span(y, w) & skySpan & Positive(front.dot(u), front.dot(v), w), meridian);
      }
    }
  }

  const double m = SceneLayout::kMarkerSize;
  FillRect(pixels, w, h, SceneLayout::kMarkerLeft, SceneLayout::kMarkerTop, SceneLayout::kMarkerLeft + m,
           SceneLayout::kMarkerTop + m, Pack(eye == Eye::Left ? SceneColors::kLeftMarker : SceneColors::kRightMarker));
  for (int bit = 0; bit < SceneLayout::kCounterBits; ++bit) {
    double left = SceneLayout::kCounterLeft + bit * SceneLayout::kCounterCell;
    FillRect(pixels, w, h, left, SceneLayout::kCounterTop, left + SceneLayout::kCounterCell,
             SceneLayout::kCounterTop + SceneLayout::kCounterHeight, Pack(SceneColors::kBitOff));
    if ((frame >> bit) & 1) {
      double inset = SceneLayout::kCounterCell * 0.2;
      FillRect(pixels, w, h, left + inset, SceneLayout::kCounterTop + inset, left + SceneLayout::kCounterCell - inset,
               SceneLayout::kCounterTop + SceneLayout::kCounterHeight - inset, Pack(SceneColors::kBitOn));
    }
  }
}

int ColorDistance(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

SceneReading ReadScene(const uint8_t* rgba, int width, int height, size_t rowBytes) {
  auto at = [&](double x, double y) {
    int px = std::clamp(int(x * width), 0, width - 1), py = std::clamp(int(y * height), 0, height - 1);
    const uint8_t* p = rgba + size_t(py) * rowBytes + size_t(px) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  constexpr int kClose = 60;
  SceneReading reading;
  Rgba marker = at(SceneLayout::markerX(), SceneLayout::markerY());
  if (ColorDistance(marker, SceneColors::kLeftMarker) < kClose) reading.marker = Eye::Left;
  if (ColorDistance(marker, SceneColors::kRightMarker) < kClose) reading.marker = Eye::Right;
  uint32_t frame = 0;
  for (int bit = 0; bit < SceneLayout::kCounterBits; ++bit) {
    Rgba cell = at(SceneLayout::counterBitX(bit), SceneLayout::counterY());
    if (ColorDistance(cell, SceneColors::kBitOn) < kClose) {
      frame |= 1u << bit;
    } else if (ColorDistance(cell, SceneColors::kBitOff) >= kClose) {
      return reading;
    }
  }
  reading.frame = frame;
  return reading;
}

}  // namespace QuorHost
