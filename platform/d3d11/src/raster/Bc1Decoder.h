// BC1 (DXT1) blocks: 8 bytes per 4x4 texels, two RGB565 end points and a
// 2-bit index per texel (texel (x, y) at bits 2 * (4y + x)).
#pragma once

#include <cstdint>

namespace QuorD3D11::Raster {

inline constexpr std::uint32_t Bc1BlockBytes = 8;

// The texel (x, y) (each 0..3) of the block as R, G, B, A bytes.
void DecodeBc1Texel(const std::uint8_t* block, std::uint32_t x, std::uint32_t y, std::uint8_t rgba[4]);

}  // namespace QuorD3D11::Raster
