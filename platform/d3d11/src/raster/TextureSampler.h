// Sampling of the texture at pixel slot 0 with a sampler state: point and
// linear filtering, the address modes, the formats the device creates (8-bit
// RGBA/BGRA and their sRGB views, R8, BC1, the wide formats of WideTexels.h)
// and cube maps by direction. Integer views (UINT, SINT) cannot be sampled by
// a float texture and read as zero. One
// mip level: the filter's minification or magnification half is chosen per
// triangle by the caller.
#pragma once

#include <cstdint>

#include "RasterTypes.h"
#include "WideTexels.h"

namespace QuorD3D11::Raster {

// One filtered value, each channel in 8.8 steps (ColorConversion.h).
struct Texel88 {
  std::uint32_t c[4];
};

class TextureSampler {
 public:
  TextureSampler(const Surface* surface, const SamplerState& state);

  bool Bound() const { return kind_ != Kind::None; }
  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  const Surface* Source() const { return surface_; }

  // Coordinates in 1/256 texel steps with texel centres at multiples of 256,
  // that is s = u * width * 256 - 128 (the rounding Direct3D allows: 8 bits of
  // sub-texel precision).
  void SampleFixed(std::int64_t s, std::int64_t t, bool linear, Texel88& out) const {
    SampleFace(s, t, linear, 0, addressU_, addressV_, out);
  }
  void Sample(float u, float v, bool linear, Texel88& out) const;
  void SampleCube(float x, float y, float z, bool linear, Texel88& out) const;

  // Normalised coordinate to the fixed form of SampleFixed (NaN reads as 0).
  static std::int64_t ToFixed(double coordinate, std::uint32_t size);

 private:
  enum class Kind { None, Rgba8, Bgra8, Rgba8Srgb, Bgra8Srgb, R8, Bc1, Bc1Srgb, Wide };

  void SampleFace(std::int64_t s, std::int64_t t, bool linear, std::uint32_t face, std::uint32_t modeU,
                  std::uint32_t modeV, Texel88& out) const;
  // Texel (x, y) of a face after addressing (the border colour outside).
  void Fetch(std::int64_t x, std::int64_t y, std::uint32_t face, std::uint32_t modeU, std::uint32_t modeV,
             std::uint32_t out[4]) const;
  void FetchInside(std::uint32_t x, std::uint32_t y, std::uint32_t face, std::uint32_t out[4]) const;

  const Surface* surface_;
  Kind kind_ = Kind::None;
  WideKind wide_ = WideKind::None;
  std::uint32_t wideBytes_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t faces_ = 1;
  std::uint32_t addressU_;
  std::uint32_t addressV_;
  std::uint32_t border_[4];
};

}  // namespace QuorD3D11::Raster
