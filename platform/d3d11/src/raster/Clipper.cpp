/*
 * Cuts a triangle against up to seven planes in turn, each pass reading the polygon the previous
 * one wrote. Positions and varyings are interpolated together in clip space, with no division by
 * w, so varyings stay linear along cut edges. A triangle wholly inside skips the passes.
 */
#include "Clipper.h"

namespace QuorD3D11::Raster {
namespace {

// Normalised device coordinates up to this far out stay inside the 24.8
// fixed-point screen space for any viewport Direct3D allows (16384 pixels).
constexpr float GuardBand = 16.0f;
constexpr float MinW = 1e-5f;
// The two depth planes come last, so ClipTriangle can leave them out by stopping after plane 4.
constexpr int PlaneCount = 7;

// Zero or more means inside. The value is linear in the position, which the crossing point in
// ClipTriangle relies on.
float Distance(const ShadedVertex& v, int plane) {
  const float* p = v.position;
  switch (plane) {
    case 0: return p[3] - MinW;
    case 1: return GuardBand * p[3] - p[0];
    case 2: return GuardBand * p[3] + p[0];
    case 3: return GuardBand * p[3] - p[1];
    case 4: return GuardBand * p[3] + p[1];
    case 5: return p[2];
    default: return p[3] - p[2];
  }
}

void Lerp(const ShadedVertex& a, const ShadedVertex& b, float t, ShadedVertex& out) {
  for (int i = 0; i < 4; ++i) {
    out.position[i] = a.position[i] + (b.position[i] - a.position[i]) * t;
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.varyings[r][c] = a.varyings[r][c] + (b.varyings[r][c] - a.varyings[r][c]) * t;
    }
  }
}

}  // namespace

int ClipTriangle(const ShadedVertex in[3], bool depthClip, ShadedVertex out[MaxClippedVertices]) {
  const int planes = depthClip ? PlaneCount : PlaneCount - 2;
  bool inside = true;
  for (int plane = 0; plane < planes && inside; ++plane) {
    for (int i = 0; i < 3; ++i) {
      // NaN positions fail every test and are dropped below.
      if (!(Distance(in[i], plane) >= 0.0f)) {
        inside = false;
        break;
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    out[i] = in[i];
  }
  if (inside) {
    return 3;
  }
  ShadedVertex scratch[MaxClippedVertices];
  ShadedVertex* src = out;
  ShadedVertex* dst = scratch;
  int count = 3;
  for (int plane = 0; plane < planes; ++plane) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
      const ShadedVertex& a = src[i];
      const ShadedVertex& b = src[(i + 1) % count];
      const float da = Distance(a, plane);
      const float db = Distance(b, plane);
      // NaN fails the comparisons below, so it would pass for an outside vertex and spread through
      // Lerp.
      if (!(da == da) || !(db == db)) {
        return 0;
      }
      if (da >= 0.0f) {
        dst[written++] = a;
      }
      if ((da >= 0.0f) != (db >= 0.0f) && written < MaxClippedVertices) {
        // Distances 3 and -1 give t = 3 / 4, where the distance is zero. Just one of the two is
        // negative, so the divisor is not zero.
        Lerp(a, b, da / (da - db), dst[written++]);
      }
    }
    count = written;
    if (count < 3) {
      return 0;
    }
    ShadedVertex* t = src;
    src = dst;
    dst = t;
  }
  // Seven and five passes are both odd, so the polygon ends up in scratch and has to be copied
  // back.
  if (src != out) {
    for (int i = 0; i < count; ++i) {
      out[i] = src[i];
    }
  }
  return count;
}

}  // namespace QuorD3D11::Raster
