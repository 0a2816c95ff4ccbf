#include "tests/render/D3DTestDevice.h"

#include <cstdio>

namespace QuorTest {

std::vector<D3D11_VIEWPORT> BoundViewports(ID3D11DeviceContext* context) {
  UINT count = 0;
  context->RSGetViewports(&count, nullptr);
  std::vector<D3D11_VIEWPORT> viewports(count);
  if (count > 0) context->RSGetViewports(&count, viewports.data());
  viewports.resize(count);
  return viewports;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > tolerance || cb - ca > tolerance) return false;
  }
  return true;
}

std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(pixel));
  return text;
}

}  // namespace QuorTest
