// The host's side of a frame in tests: a Direct3D 11 device of its own and
// eye textures filled with a colour, handed over as the host hands them.
#pragma once

#include <d3d11.h>

#include <array>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <utility>

#include "render/core/TextureDescriptors.h"
#include "tests/support/D3D11TestDevice.h"

namespace QuorTest {

using Rgba = std::array<uint8_t, 4>;

class HostDevice {
 public:
  HostDevice() {
    if (!device_.ok()) throw std::runtime_error(device_.error());
  }

  // A shader-readable texture of one colour, kept alive by this object.
  Quor_DX11Texture* texture(int width, int height, Rgba color) {
    TextureOptions options;
    options.bind = D3D11_BIND_SHADER_RESOURCE;
    auto& slot = textures_.emplace_back();
    slot.texture = device_.texture(width, height, Filled(width, height, color).data(), options);
    slot.descriptor.graphicsAPI = 0;
    slot.descriptor.texture = slot.texture.get();
    return &slot.descriptor;
  }

  // A texture of one colour shared with other processes; returns its
  // legacy shared handle. Kept alive by this object.
  uint64_t sharedTexture(int width, int height, Rgba color) {
    TextureOptions options;
    options.misc = D3D11_RESOURCE_MISC_SHARED;
    auto& slot = textures_.emplace_back();
    slot.texture = device_.texture(width, height, Filled(width, height, color).data(), options);
    return device_.sharedHandle(slot.texture.get());
  }

  // A pixel of the shared texture `handle`, read through a staging copy.
  Rgba sharedPixel(uint64_t handle, int x, int y) {
    const auto shared = device_.openShared(handle);
    D3D11_TEXTURE2D_DESC desc{};
    shared->GetDesc(&desc);
    const Pixels pixels = device_.read(shared.get());
    if (pixels.empty()) throw std::runtime_error("the shared texture could not be read back");
    const uint32_t p = pixels.at(static_cast<size_t>(y) * desc.Width + static_cast<size_t>(x));
    return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 24)};
  }
  // The size of the shared texture `handle`.
  std::pair<UINT, UINT> sharedSize(uint64_t handle) {
    D3D11_TEXTURE2D_DESC desc{};
    device_.openShared(handle)->GetDesc(&desc);
    return {desc.Width, desc.Height};
  }

  ID3D11Device* device() const { return device_.device.get(); }

 private:
  struct Texture {
    Quor::ComPtr<ID3D11Texture2D> texture;
    Quor_DX11Texture descriptor;
  };

  static Pixels Filled(int width, int height, Rgba color) {
    const uint32_t pixel = color[0] | (color[1] << 8) | (color[2] << 16) | (static_cast<uint32_t>(color[3]) << 24);
    return Pixels(static_cast<size_t>(width) * static_cast<size_t>(height), pixel);
  }

  D3D11TestDevice device_;
  std::deque<Texture> textures_;  // stable addresses: descriptors are handed out by pointer
};

}  // namespace QuorTest
