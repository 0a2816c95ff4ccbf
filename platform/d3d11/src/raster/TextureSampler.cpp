/*
 * Turns texture coordinates into one filtered colour in 8.8 steps. The constructor chooses a
 * decoder kind from the surface format, and Sample and SampleCube scale float coordinates to 1/256
 * texel steps with ToFixed. SampleFace then reads one texel or blends four, each passing through
 * Address before FetchInside decodes its bytes. The sampler holds a pointer to the surface and
 * copies no texels, so surface and data must outlive it. Kind::None marks a sampler with nothing
 * to read, which yields zero in all four channels.
 */
#include "TextureSampler.h"

#include <cmath>

#include "Bc1Decoder.h"
#include "ColorConversion.h"

namespace QuorD3D11::Raster {
namespace {

constexpr std::uint32_t AddressWrap = 1;
constexpr std::uint32_t AddressMirror = 2;
constexpr std::uint32_t AddressClamp = 3;
constexpr std::uint32_t AddressBorder = 4;
constexpr std::uint32_t AddressMirrorOnce = 5;

// Maps a texel index into 0..size-1; -1 for the border.
std::int64_t Address(std::int64_t i, std::int64_t size, std::uint32_t mode) {
  // Inside the texture all modes agree, so the divisions below are paid for only outside it.
  if (i >= 0 && i < size) {
    return i;
  }
  switch (mode) {
    case AddressWrap: {
      // The C++ remainder keeps the sign of i, so negative results need one more size: for size 4,
      // -1 leaves -1 and becomes 3.
      const std::int64_t r = i % size;
      return r < 0 ? r + size : r;
    }
    case AddressMirror: {
      // The pattern repeats every two sizes, with the second half reversed and the edge texel
      // shown twice. For size 4, index 4 gives 8 - 1 - 4 = 3, and -1 becomes 7, then 0.
      std::int64_t r = i % (2 * size);
      if (r < 0) {
        r += 2 * size;
      }
      return r < size ? r : 2 * size - 1 - r;
    }
    case AddressMirrorOnce: {
      // Reflects once about zero, then clamps: for size 4, -1 gives 0, -4 gives 3 and -5 gives 4,
      // which is held at 3.
      const std::int64_t m = i < 0 ? -1 - i : i;
      return m < size ? m : size - 1;
    }
    case AddressBorder:
      return -1;
    case AddressClamp:
    default:
      return i < 0 ? 0 : size - 1;
  }
}

// The result stays scaled by 256, so no precision is lost between the two filter steps; f must lie
// in 0..256.
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) { return a * (256 - f) + b * f; }

}  // namespace

// An early return leaves kind_ at None and the size at zero, which Bound reports as nothing to
// sample.
TextureSampler::TextureSampler(const Surface* surface, const SamplerState& state)
    : surface_(surface), addressU_(state.addressU), addressV_(state.addressV) {
  for (int c = 0; c < 4; ++c) {
    border_[c] = FloatTo88(state.borderColor[c]);
  }
  if (surface == nullptr || surface->data == nullptr || surface->width == 0 || surface->height == 0) {
    return;
  }
  switch (surface->format) {
    case Format::R8G8B8A8Typeless:
    case Format::R8G8B8A8Unorm: kind_ = Kind::Rgba8; break;
    case Format::R8G8B8A8UnormSrgb: kind_ = Kind::Rgba8Srgb; break;
    case Format::B8G8R8A8Typeless:
    case Format::B8G8R8A8Unorm: kind_ = Kind::Bgra8; break;
    case Format::B8G8R8A8UnormSrgb: kind_ = Kind::Bgra8Srgb; break;
    case Format::R8Unorm: kind_ = Kind::R8; break;
    case Format::BC1Typeless:
    case Format::BC1Unorm: kind_ = Kind::Bc1; break;
    case Format::BC1UnormSrgb: kind_ = Kind::Bc1Srgb; break;
    default:
      wide_ = WideKindOf(surface->format);
      if (wide_ == WideKind::None) return;  // integer views read as zero
      kind_ = Kind::Wide;
      wideBytes_ = WideTexelBytes(wide_);
      break;
  }
  width_ = surface->width;
  height_ = surface->height;
  // SampleCube can pick any face up to 5 and FetchInside does not check it, so a cube with fewer
  // than six slices is treated as unbound.
  faces_ = surface->cube ? (surface->arraySize >= 6 ? 6 : 0) : 1;
  if (faces_ == 0) {
    kind_ = Kind::None;
  }
}

std::int64_t TextureSampler::ToFixed(double coordinate, std::uint32_t size) {
  // Far outside any texture but well inside int64 after the scaling.
  constexpr double Limit = 1099511627776.0;  // 2^40
  // For coordinate 0.5 and size 4 this is 512 - 128 = 384, halfway between the centres of texels 1
  // (256) and 2 (512).
  double s = coordinate * size * 256.0 - 128.0;
  // Only NaN differs from itself. It would slip through the clamp below, and llround has no
  // defined result for it.
  if (!(s == s)) {
    return 0;
  }
  s = s < -Limit ? -Limit : (s > Limit ? Limit : s);
  return std::llround(s);
}

void TextureSampler::Sample(float u, float v, bool linear, Texel88& out) const {
  // Bound has to be tested first, since surface_ may be null in an unbound sampler.
  if (!Bound() || surface_->cube) {
    out = Texel88{{0, 0, 0, 0}};
    return;
  }
  SampleFixed(ToFixed(u, width_), ToFixed(v, height_), linear, out);
}

void TextureSampler::SampleCube(float x, float y, float z, bool linear, Texel88& out) const {
  if (!Bound() || !surface_->cube) {
    out = Texel88{{0, 0, 0, 0}};
    return;
  }
  // The face of the major axis and the face coordinates of Direct3D's cube
  // layout: +X, -X, +Y, -Y, +Z, -Z.
  const float ax = std::fabs(x);
  const float ay = std::fabs(y);
  const float az = std::fabs(z);
  std::uint32_t face;
  float sc;
  float tc;
  float ma;
  // On ties Z wins over Y and Y over X, so (1, 1, 1) reads face +Z.
  if (az >= ax && az >= ay) {
    face = z >= 0 ? 4 : 5;
    sc = z >= 0 ? x : -x;
    tc = -y;
    ma = az;
  } else if (ay >= ax) {
    face = y >= 0 ? 2 : 3;
    sc = x;
    tc = y >= 0 ? z : -z;
    ma = ay;
  } else {
    face = x >= 0 ? 0 : 1;
    sc = x >= 0 ? -z : z;
    tc = -y;
    ma = ax;
  }
  // Written as a negation so that a NaN axis is caught along with the zero vector, before the
  // division.
  if (!(ma > 0.0f)) {
    out = Texel88{{0, 0, 0, 0}};
    return;
  }
  // Maps -1..1 to 0..1. Direction (1, 0.5, 2) has ma = 2, sc = 1 and tc = -0.5, giving u = 0.75
  // and v = 0.375.
  const double u = (sc / ma + 1.0) * 0.5;
  const double v = (tc / ma + 1.0) * 0.5;
  // Faces are filtered on their own, clamped at their edges.
  SampleFace(ToFixed(u, width_), ToFixed(v, height_), linear, face, AddressClamp, AddressClamp, out);
}

void TextureSampler::SampleFace(std::int64_t s, std::int64_t t, bool linear, std::uint32_t face,
                                std::uint32_t modeU, std::uint32_t modeV, Texel88& out) const {
  if (!Bound()) {
    out = Texel88{{0, 0, 0, 0}};
    return;
  }
  if (!linear) {
    // Adding 128 undoes the half-texel shift of ToFixed: 384 becomes 512 and selects texel 2, the
    // one that contains 0.5 * 4.
    Fetch((s + 128) >> 8, (t + 128) >> 8, face, modeU, modeV, out.c);
    return;
  }
  // The shift rounds down and the mask gives the matching positive fraction, also below zero: -128
  // is texel -1 with weight 128.
  const std::int64_t x0 = s >> 8;
  const std::int64_t y0 = t >> 8;
  const auto fx = static_cast<std::uint32_t>(s & 255);
  const auto fy = static_cast<std::uint32_t>(t & 255);
  std::uint32_t a[4];
  std::uint32_t b[4];
  std::uint32_t c[4];
  std::uint32_t d[4];
  Fetch(x0, y0, face, modeU, modeV, a);
  Fetch(x0 + 1, y0, face, modeU, modeV, b);
  Fetch(x0, y0 + 1, face, modeU, modeV, c);
  Fetch(x0 + 1, y0 + 1, face, modeU, modeV, d);
  for (int k = 0; k < 4; ++k) {
    // Two 8-bit weight steps keep the sum below 2^32: 65280 * 256 * 256.
    const std::uint32_t top = Lerp(a[k], b[k], fx);
    const std::uint32_t bottom = Lerp(c[k], d[k], fx);
    // With 65280 in all four texels the sum is 4278190080, which leaves room for the rounding half
    // and gives 65280 back.
    out.c[k] = (top * (256 - fy) + bottom * fy + 32768) >> 16;
  }
}

void TextureSampler::Fetch(std::int64_t x, std::int64_t y, std::uint32_t face, std::uint32_t modeU,
                           std::uint32_t modeV, std::uint32_t out[4]) const {
  const std::int64_t ax = Address(x, width_, modeU);
  const std::int64_t ay = Address(y, height_, modeV);
  // Address returns -1 only in border mode, and one axis outside is enough for the border colour.
  if (ax < 0 || ay < 0) {
    for (int c = 0; c < 4; ++c) {
      out[c] = border_[c];
    }
    return;
  }
  FetchInside(static_cast<std::uint32_t>(ax), static_cast<std::uint32_t>(ay), face, out);
}

// Does no range checks: x and y must already be addressed into the texture.
void TextureSampler::FetchInside(std::uint32_t x, std::uint32_t y, std::uint32_t face, std::uint32_t out[4]) const {
  const std::uint8_t* base = surface_->data + static_cast<std::size_t>(face) * surface_->slicePitch;
  switch (kind_) {
    case Kind::Rgba8:
    case Kind::Bgra8:
    case Kind::Rgba8Srgb:
    case Kind::Bgra8Srgb: {
      const std::uint8_t* p = base + static_cast<std::size_t>(y) * surface_->rowPitch + 4 * static_cast<std::size_t>(x);
      const bool bgra = kind_ == Kind::Bgra8 || kind_ == Kind::Bgra8Srgb;
      const std::uint8_t r = bgra ? p[2] : p[0];
      const std::uint8_t b = bgra ? p[0] : p[2];
      // sRGB colours become linear before filtering, so the blend works on linear light; alpha is
      // stored linear and is only widened.
      if (kind_ == Kind::Rgba8Srgb || kind_ == Kind::Bgra8Srgb) {
        out[0] = SrgbToLinear88(r);
        out[1] = SrgbToLinear88(p[1]);
        out[2] = SrgbToLinear88(b);
      } else {
        out[0] = static_cast<std::uint32_t>(r) << 8;
        out[1] = static_cast<std::uint32_t>(p[1]) << 8;
        out[2] = static_cast<std::uint32_t>(b) << 8;
      }
      out[3] = static_cast<std::uint32_t>(p[3]) << 8;
      return;
    }
    case Kind::R8: {
      out[0] = static_cast<std::uint32_t>(base[static_cast<std::size_t>(y) * surface_->rowPitch + x]) << 8;
      out[1] = 0;
      out[2] = 0;
      out[3] = One88;
      return;
    }
    case Kind::Bc1:
    case Kind::Bc1Srgb: {
      // rowPitch spans one row of 4x4 blocks here. Texel (6, 9) lies in block column 1, row 2, at
      // (2, 1) inside it.
      const std::uint8_t* block =
          base + static_cast<std::size_t>(y / 4) * surface_->rowPitch + static_cast<std::size_t>(x / 4) * Bc1BlockBytes;
      std::uint8_t rgba[4];
      DecodeBc1Texel(block, x & 3, y & 3, rgba);
      for (int c = 0; c < 3; ++c) {
        out[c] = kind_ == Kind::Bc1Srgb ? SrgbToLinear88(rgba[c]) : static_cast<std::uint32_t>(rgba[c]) << 8;
      }
      out[3] = static_cast<std::uint32_t>(rgba[3]) << 8;
      return;
    }
    case Kind::Wide:
      DecodeWide(wide_,
                 base + static_cast<std::size_t>(y) * surface_->rowPitch + static_cast<std::size_t>(x) * wideBytes_,
                 out);
      return;
    case Kind::None:
    default:
      for (int c = 0; c < 4; ++c) {
        out[c] = 0;
      }
      return;
  }
}

}  // namespace QuorD3D11::Raster
