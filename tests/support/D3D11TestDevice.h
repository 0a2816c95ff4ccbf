// A Direct3D 11 device of a test's own, standing for the host application's:
// textures with known pixels, any texture read back through a staging copy,
// textures shared with other processes by legacy handle, and probes of what
// the system offers (Wine 8 lacks the 11.4 interfaces and shared handles).
//
// Depends on nothing but the system's Direct3D 11 (the stand-in on Linux), so
// that the stand-in's own tests, which link no module code, and the
// benchmarks, which are built without the tests, use it as well. A device
// that could not be made is reported by ok() and error(); a call that fails
// after that throws std::runtime_error naming the call, so a test fails where
// it happened.
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/d3d11/ComPtr.h"

namespace QuorTest {

// RGBA8 pixels, row after row; 0xAABBGGRR as a little-endian uint32.
using Pixels = std::vector<uint32_t>;

// What kind of texture D3D11TestDevice::texture makes: by default one the
// host could both draw into and hand to the module to read.
struct TextureOptions {
  DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM;
  UINT bind = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  UINT misc = 0;
};

class D3D11TestDevice {
 public:
  // A device on the default adapter; check ok() (an error text in error()).
  D3D11TestDevice();
  // Around a device made elsewhere (a backend's own).
  explicit D3D11TestDevice(Quor::ComPtr<ID3D11Device> existing);

  bool ok() const noexcept { return static_cast<bool>(device); }
  const std::string& error() const noexcept { return error_; }

  // A width x height texture with `pixels` in it: 4 bytes a pixel, rows
  // without padding; null leaves it as the device makes it.
  Quor::ComPtr<ID3D11Texture2D> texture(int width, int height, const void* pixels, const TextureOptions& options = {});
  Quor::ComPtr<ID3D11Texture2D> texture(int width, int height, const Pixels& pixels,
                                        DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM);
  // Every pixel of the texture's first subresource (4 bytes a pixel); empty
  // when the device refuses the staging copy.
  Pixels read(ID3D11Texture2D* texture);

  // The legacy shared handle of a texture made with
  // D3D11_RESOURCE_MISC_SHARED, and the texture behind such a handle (made
  // here or in another process).
  uint64_t sharedHandle(ID3D11Texture2D* texture);
  Quor::ComPtr<ID3D11Texture2D> openShared(uint64_t handle);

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

}  // namespace QuorTest
