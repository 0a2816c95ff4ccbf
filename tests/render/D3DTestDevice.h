// The Direct3D backend tests' host: the shared test device, and the pixel
// comparisons and state queries those tests check with.
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/D3D11TestDevice.h"

namespace QuorTest {

inline constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

// The viewports bound on the context (the bound count asked for first).
std::vector<D3D11_VIEWPORT> BoundViewports(ID3D11DeviceContext* context);

// Every channel of a and b within `tolerance`.
bool Near(uint32_t a, uint32_t b, int tolerance = 1);
std::string Hex(uint32_t pixel);

}  // namespace QuorTest
