// The eye the Direct3D benchmarks draw, and what is in it: bytes that change
// from texel to texel and from row to row, so that no path gains from flat
// colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr unsigned kEyeWidth = 1440;
inline constexpr unsigned kEyeHeight = 1600;

// RGBA8, rows without padding.
inline std::vector<std::uint8_t> EyePattern(unsigned width = kEyeWidth, unsigned height = kEyeHeight) {
  std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
  return bytes;
}
