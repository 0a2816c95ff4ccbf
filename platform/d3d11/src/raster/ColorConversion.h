// Colour values inside the rasteriser: each channel is an unsigned integer in
// "8.8" steps, 1.0 = 255 * 256 = 65280, so an 8-bit value v is exactly v << 8
// and rounding back is (x + 128) >> 8. Filtering, the colour multiply and
// blending work in this scale with 32-bit integer arithmetic.
#pragma once

#include <cstdint>

namespace QuorD3D11::Raster {

inline constexpr std::uint32_t One88 = 65280;

inline std::uint32_t FloatTo88(float value) {
  if (!(value > 0.0f)) {  // negative and NaN
    return 0;
  }
  if (value >= 1.0f) {
    return One88;
  }
  return static_cast<std::uint32_t>(value * static_cast<float>(One88) + 0.5f);
}

inline float From88(std::uint32_t value) { return static_cast<float>(value) / static_cast<float>(One88); }

inline std::uint8_t To8(std::uint32_t value88) { return static_cast<std::uint8_t>((value88 + 128) >> 8); }

// A weight in 1/65536 steps (1.0 = 65536) from an 8.8 value.
inline std::uint32_t Weight16(std::uint32_t value88) { return (value88 * 257 + 128) >> 8; }

// sRGB transfer: 8-bit sRGB to linear 8.8, and linear 8.8 back to 8-bit sRGB.
std::uint32_t SrgbToLinear88(std::uint8_t srgb);
std::uint8_t LinearToSrgb8(std::uint32_t linear88);

}  // namespace QuorD3D11::Raster
