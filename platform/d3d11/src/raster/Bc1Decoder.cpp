/*
 * Decodes single texels straight from the compressed block and keeps no state, so each call
 * expands both end points again.
 */
#include "Bc1Decoder.h"

namespace QuorD3D11::Raster {
namespace {

// Each channel's top bits are copied into its empty low bits, so 0 stays 0 and the maximum reaches
// 255: red 31 gives 248 | 7.
void Expand565(std::uint32_t c, std::uint32_t rgb[3]) {
  const std::uint32_t r = (c >> 11) & 31;
  const std::uint32_t g = (c >> 5) & 63;
  const std::uint32_t b = c & 31;
  rgb[0] = (r << 3) | (r >> 2);
  rgb[1] = (g << 2) | (g >> 4);
  rgb[2] = (b << 3) | (b >> 2);
}

}  // namespace

void DecodeBc1Texel(const std::uint8_t* block, std::uint32_t x, std::uint32_t y, std::uint8_t rgba[4]) {
  const std::uint32_t c0 = block[0] | (block[1] << 8);
  const std::uint32_t c1 = block[2] | (block[3] << 8);
  // Without the cast, a top byte of 128 or more would shift into an int's sign bit.
  const std::uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<std::uint32_t>(block[7]) << 24);
  const std::uint32_t index = (bits >> (2 * (4 * y + x))) & 3;
  std::uint32_t e0[3];
  std::uint32_t e1[3];
  Expand565(c0, e0);
  Expand565(c1, e1);
  rgba[3] = 255;
  for (int c = 0; c < 3; ++c) {
    std::uint32_t value = 0;
    switch (index) {
      case 0: value = e0[c]; break;
      case 1: value = e1[c]; break;
      // Four-colour blocks (c0 > c1) interpolate thirds; three-colour blocks a
      // half and transparent black.
      case 2: value = c0 > c1 ? (2 * e0[c] + e1[c] + 1) / 3 : (e0[c] + e1[c] + 1) / 2; break;
      default: value = c0 > c1 ? (e0[c] + 2 * e1[c] + 1) / 3 : 0; break;
    }
    rgba[c] = static_cast<std::uint8_t>(value);
  }
  // Equal end points count as a three-colour block, so index 3 is transparent there too.
  if (index == 3 && c0 <= c1) {
    rgba[3] = 0;
  }
}

}  // namespace QuorD3D11::Raster
