/*
 * Fills scratch.colors with the colours of one span, by the shade mode chosen for the triangle.
 * Affine textures are stepped in fixed point from TexelStepping; if the whole span lies inside an
 * 8-bit texture and is filtered linearly, texels are gathered into TexelQuads and filtered channel
 * by channel, otherwise the sampler is asked pixel by pixel. The generic mode interpolates in
 * double and runs the pixel program. Results start at index 0, whatever the span's x, and count
 * must not exceed MaxSpan.
 */
#include "SpanShader.h"

#include <cmath>
#include <cstring>

#include "PixelPrograms.h"

namespace QuorD3D11::Raster {
namespace {

void ShadeColor(const SetupTriangle& t, std::uint32_t count, SpanColors& out) {
  for (int c = 0; c < 4; ++c) {
    const auto value = static_cast<std::uint16_t>(t.color88[c]);
    for (std::uint32_t i = 0; i < count; ++i) {
      out.c[c][i] = value;
    }
  }
}

// Filters channel `shift` of the gathered texels and applies the colour
// weight, with the arithmetic of TextureSampler and the colour multiply.
QUOR_RASTER_INLINE void FilterChannel(const TexelQuads& q, std::uint32_t count, int shift, std::uint32_t weight,
                                      std::uint16_t* out) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t wx = q.fx[i];
    const std::uint32_t wy = q.fy[i];
    // The horizontal weights add up to 256, so a row sum is at most 255 * 256 = 65280, an 8.8
    // value that needs no rounding yet.
    const std::uint32_t top = ((q.a[i] >> shift) & 255) * (256 - wx) + ((q.b[i] >> shift) & 255) * wx;
    const std::uint32_t bottom = ((q.c[i] >> shift) & 255) * (256 - wx) + ((q.d[i] >> shift) & 255) * wx;
    // Equal to ((top << 8) * (256 - wy) + (bottom << 8) * wy + 32768) >> 16.
    const std::uint32_t texel = (top * (256 - wy) + bottom * wy + 128) >> 8;
    // Even a full texel with weight 65536 gives 65280 * 65536 + 32768, which still fits in 32
    // unsigned bits, so the loop needs no wider lanes.
    out[i] = static_cast<std::uint16_t>((texel * weight + 32768) >> 16);
  }
}

// Shifts follow the byte order in memory while planes and weights are in R, G, B, A order. For
// BGRA the low byte is blue, so shift 0 feeds plane 2 with weight 2.
QUOR_RASTER_INLINE void FilterChannels(const TexelQuads& q, std::uint32_t count, const std::uint32_t weight[4],
                                       bool bgra, SpanColors& out) {
  FilterChannel(q, count, 0, weight[bgra ? 2 : 0], out.c[bgra ? 2 : 0]);
  FilterChannel(q, count, 8, weight[1], out.c[1]);
  FilterChannel(q, count, 16, weight[bgra ? 0 : 2], out.c[bgra ? 0 : 2]);
  FilterChannel(q, count, 24, weight[3], out.c[3]);
}

void FilterChannelsBaseline(const TexelQuads& q, std::uint32_t count, const std::uint32_t weight[4], bool bgra,
                            SpanColors& out) {
  FilterChannels(q, count, weight, bgra, out);
}

#if QUOR_RASTER_AVX2
QUOR_RASTER_TARGET_AVX2 void FilterChannelsAvx2(const TexelQuads& q, std::uint32_t count,
                                                const std::uint32_t weight[4], bool bgra, SpanColors& out) {
  FilterChannels(q, count, weight, bgra, out);
}
#endif

// Bilinear RGBA8/BGRA8 without addressing: every texel of the span lies
// inside the texture (a neighbour with weight 0 may lie past the last column
// or row; the texel itself stands in for it). Gathers the texels, then
// filters channel by channel.
void ShadeInsideLinear(const SetupTriangle& t, const TextureSampler& sampler, const TexelSpan& span,
                       std::uint32_t count, bool bgra, TexelQuads& q, SpanColors& out) {
  const Surface& surface = *sampler.Source();
  const std::uint8_t* base = surface.data;
  const std::size_t pitch = surface.rowPitch;
  const std::int64_t lastColumn = static_cast<std::int64_t>(sampler.Width()) - 1;
  const std::int64_t lastRow = static_cast<std::int64_t>(sampler.Height()) - 1;
  // Adds half of the 24 extra fraction bits once, so the plain shifts by 24 below round to the
  // nearest 1/256 texel.
  std::int64_t s = span.s + (std::int64_t{1} << 23);
  std::int64_t tt = span.t + (std::int64_t{1} << 23);
  if (span.dt == 0) {
    // One texel row for the whole span (axis-aligned quads): its rows and
    // vertical weight once, only the columns per pixel.
    const std::int64_t tu = tt >> 24;
    const std::int64_t y = tu >> 8;
    const std::uint8_t* row = base + static_cast<std::size_t>(y) * pitch;
    // In the last row wy is 0, so the row can stand in for the one below without changing the
    // result, and nothing past the texture is read.
    const std::uint8_t* below = row + (y < lastRow ? pitch : 0);
    const auto wy = static_cast<std::uint32_t>(tu & 255);
    for (std::uint32_t i = 0; i < count; ++i, s += span.ds) {
      const std::int64_t su = s >> 24;
      const std::int64_t x = su >> 8;
      q.fx[i] = static_cast<std::uint32_t>(su & 255);
      q.fy[i] = wy;
      const std::size_t at = 4 * static_cast<std::size_t>(x);
      const std::size_t right = at + (x < lastColumn ? 4 : 0);
      std::memcpy(&q.a[i], row + at, 4);
      std::memcpy(&q.b[i], row + right, 4);
      std::memcpy(&q.c[i], below + at, 4);
      std::memcpy(&q.d[i], below + right, 4);
    }
  } else {
    for (std::uint32_t i = 0; i < count; ++i, s += span.ds, tt += span.dt) {
      // TexelAt, stepped.
      const std::int64_t su = s >> 24;
      const std::int64_t tu = tt >> 24;
      const std::int64_t x = su >> 8;
      const std::int64_t y = tu >> 8;
      q.fx[i] = static_cast<std::uint32_t>(su & 255);
      q.fy[i] = static_cast<std::uint32_t>(tu & 255);
      const std::uint8_t* p = base + static_cast<std::size_t>(y) * pitch + 4 * static_cast<std::size_t>(x);
      const std::size_t right = x < lastColumn ? 4 : 0;
      const std::size_t down = y < lastRow ? pitch : 0;
      std::memcpy(&q.a[i], p, 4);
      std::memcpy(&q.b[i], p + right, 4);
      std::memcpy(&q.c[i], p + down, 4);
      std::memcpy(&q.d[i], p + down + right, 4);
    }
  }
#if QUOR_RASTER_AVX2
  if (RasterHasAvx2()) {
    FilterChannelsAvx2(q, count, t.color16, bgra, out);
    return;
  }
#endif
  FilterChannelsBaseline(q, count, t.color16, bgra, out);
}

void ShadeTextureAffine(const SetupTriangle& t, const TextureSampler& sampler, const TexelSpan& span,
                        std::uint32_t count, SpanScratch& scratch) {
  SpanColors& out = scratch.colors;
  const Surface& surface = *sampler.Source();
  const bool rgba8 = surface.format == Format::R8G8B8A8Unorm || surface.format == Format::R8G8B8A8Typeless;
  const bool bgra8 = surface.format == Format::B8G8R8A8Unorm || surface.format == Format::B8G8R8A8Typeless;
  // The check for an empty span matters: count - 1 is unsigned and would wrap to a huge index.
  if (t.linear && (rgba8 || bgra8) && !surface.cube && count > 0) {
    // The coordinates are linear along the span, so its two ends bound all
    // four texels of every pixel.
    const std::int64_t s0 = TexelAt(span.s, span.ds, 0);
    const std::int64_t s1 = TexelAt(span.s, span.ds, count - 1);
    const std::int64_t t0 = TexelAt(span.t, span.dt, 0);
    const std::int64_t t1 = TexelAt(span.t, span.dt, count - 1);
    // Positions count from the centre of the first texel in 1/256 steps. With a width of 4 the
    // limit is 768, the centre of texel 3; anything further needs a neighbour that only the
    // sampler's addressing can supply.
    const std::int64_t maxS = (static_cast<std::int64_t>(sampler.Width()) - 1) * 256;
    const std::int64_t maxT = (static_cast<std::int64_t>(sampler.Height()) - 1) * 256;
    // Up to the centre of the last texel the second texel has weight 0.
    if (s0 >= 0 && s1 >= 0 && s0 <= maxS && s1 <= maxS && t0 >= 0 && t1 >= 0 && t0 <= maxT && t1 <= maxT) {
      ShadeInsideLinear(t, sampler, span, count, bgra8, scratch.quads, out);
      return;
    }
  }
  // Handles point sampling, other formats and spans that touch an edge. One pixel outside the
  // limits sends the whole span here.
  for (std::uint32_t i = 0; i < count; ++i) {
    Texel88 texel;
    sampler.SampleFixed(TexelAt(span.s, span.ds, i), TexelAt(span.t, span.dt, i), t.linear, texel);
    for (int c = 0; c < 4; ++c) {
      out.c[c][i] = static_cast<std::uint16_t>((texel.c[c] * t.color16[c] + 32768) >> 16);
    }
  }
}

void ShadeGeneric(const SetupTriangle& t, QuorShaderPrograms::Program program, const TextureSampler& sampler,
                  std::int32_t x0, std::int32_t y, std::uint32_t count, SpanColors& colors) {
  const double py = y + 0.5;
  for (std::uint32_t i = 0; i < count; ++i) {
    const double px = x0 + i + 0.5;
    PixelInput in;
    // Varyings of a non-affine triangle are interpolated already divided by w, so dividing by the
    // interpolated 1/w restores their true values at the pixel centre.
    const double q = t.affine ? 1.0 : t.At(t.invW, px, py);
    for (int v = 0; v < 16; ++v) {
      in.t[v / 4][v % 4] = static_cast<float>(t.At(t.varyings[v], px, py) / q);
    }
    std::uint32_t out[4];
    RunPixelProgram(program, in, sampler, t.linear, out);
    colors.Set(i, out);
  }
}

}  // namespace

TexelSpan TexelStepping(const SetupTriangle& t, const TextureSampler& sampler, std::int32_t x0, std::int32_t y) {
  const double px = x0 + 0.5;
  const double py = y + 0.5;
  const double w = sampler.Width();
  const double h = sampler.Height();
  constexpr double Steps = 256.0 * 16777216.0;  // 1/256 texel, then 24 more bits
  TexelSpan span;
  // The 128 taken off is half a texel, which moves the origin to a texel centre. For u = 0.5 and
  // width 4, 0.5 * 4 * 256 - 128 = 384: texel 1 with weight 128 towards texel 2.
  span.s = std::llround((t.At(t.varyings[0], px, py) * w * 256.0 - 128.0) * 16777216.0);
  span.t = std::llround((t.At(t.varyings[1], px, py) * h * 256.0 - 128.0) * 16777216.0);
  // Steps are differences, so the half-texel offset drops out. Rounding costs at most half a unit
  // per pixel, or 1024 units over 2048 pixels, a tiny part of the 2^24 units in 1/256 texel.
  span.ds = std::llround(t.varyings[0].dx * w * Steps);
  span.dt = std::llround(t.varyings[1].dx * h * Steps);
  return span;
}

void ShadeSpan(const SetupTriangle& t, QuorShaderPrograms::Program program, const TextureSampler& sampler,
               std::int32_t x0, std::int32_t y, std::uint32_t count, SpanScratch& scratch) {
  switch (t.mode) {
    case ShadeMode::Color: ShadeColor(t, count, scratch.colors); return;
    case ShadeMode::TextureAffine: ShadeTextureAffine(t, sampler, TexelStepping(t, sampler, x0, y), count, scratch); return;
    case ShadeMode::Generic: ShadeGeneric(t, program, sampler, x0, y, count, scratch.colors); return;
  }
}

// Shades pixels first to first + count of the span at x0, placing them from index 0 of
// scratch.colors. The start is stepped from x0 rather than computed afresh at x0 + first, since
// separate rounding could give positions other than the whole span's. Only for triangles in
// TextureAffine mode, as t.mode is not looked at.
void ShadeSpanPart(const SetupTriangle& t, const TextureSampler& sampler, std::int32_t x0, std::int32_t y,
                   std::uint32_t first, std::uint32_t count, SpanScratch& scratch) {
  TexelSpan span = TexelStepping(t, sampler, x0, y);
  span.s += span.ds * first;
  span.t += span.dt * first;
  ShadeTextureAffine(t, sampler, span, count, scratch);
}

}  // namespace QuorD3D11::Raster
