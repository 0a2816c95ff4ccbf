/*
 * Converts between sRGB and linear through two tables computed once, so the work per value is a
 * lookup instead of a power function.
 */
#include "ColorConversion.h"

#include <array>
#include <cmath>

namespace QuorD3D11::Raster {
namespace {

double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double LinearToSrgb(double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; }

struct Tables {
  std::array<std::uint32_t, 256> toLinear{};
  // One entry per linear 8.8 value, so every 8-bit sRGB value survives the
  // trip through linear and back.
  std::array<std::uint8_t, One88 + 1> toSrgb{};

  Tables() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      // sRGB 1 becomes 20 (19.8 rounded), and entry 20 of the other table gives 1 again.
      toLinear[i] = static_cast<std::uint32_t>(std::lround(SrgbToLinear(i / 255.0) * One88));
    }
    for (std::uint32_t i = 0; i < toSrgb.size(); ++i) {
      const double linear = i / static_cast<double>(One88);
      toSrgb[i] = static_cast<std::uint8_t>(std::lround(LinearToSrgb(linear) * 255.0));
    }
  }
};

// Built on the first call; the language makes concurrent first callers wait until the tables are
// complete.
const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

std::uint32_t SrgbToLinear88(std::uint8_t srgb) { return GetTables().toLinear[srgb]; }

// Larger inputs are clamped to One88, the table's last index.
std::uint8_t LinearToSrgb8(std::uint32_t linear88) {
  return GetTables().toSrgb[linear88 >= One88 ? One88 : linear88];
}

}  // namespace QuorD3D11::Raster
