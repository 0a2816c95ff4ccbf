// A host's side of Direct3D 11 in the tests: its own device, textures with
// known pixels, reading any texture back through a staging copy, and probes
// of what the system offers (Wine 8 lacks the 11.4 interfaces and shared
// handles).
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/d3d11/ComPtr.h"

namespace QuorTest {

// RGBA8 pixels, row after row; 0xAABBGGRR as a little-endian uint32.
using Pixels = std::vector<uint32_t>;

inline constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

class D3DTestDevice {
 public:
  // A device on the default adapter; check ok() (an error text in error()).
  D3DTestDevice();
  // Around a device made elsewhere (a backend's own).
  explicit D3DTestDevice(Quor::ComPtr<ID3D11Device> existing);

  bool ok() const noexcept { return static_cast<bool>(device); }
  const std::string& error() const noexcept { return error_; }

  // An RGBA8 texture, shader resource (and render target, so the host could
  // draw it), filled with `pixels`.
  Quor::ComPtr<ID3D11Texture2D> texture(int width, int height, const Pixels& pixels,
                                        DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM);
  // Every pixel of the texture's first subresource (4 bytes a pixel).
  Pixels read(ID3D11Texture2D* texture);

  // Whether the system has the 11.4 fence interfaces and legacy shared
  // handles (IDXGIResource1 on a shared texture).
  bool has11_4();
  bool hasSharedHandles();

  Quor::ComPtr<ID3D11Device> device;
  Quor::ComPtr<ID3D11DeviceContext> context;
  D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_9_1;

 private:
  std::string error_;
};

// The viewports bound on the context (the bound count asked for first).
std::vector<D3D11_VIEWPORT> BoundViewports(ID3D11DeviceContext* context);

// Every channel of a and b within `tolerance`.
bool Near(uint32_t a, uint32_t b, int tolerance = 1);
std::string Hex(uint32_t pixel);

}  // namespace QuorTest
