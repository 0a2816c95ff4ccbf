// The host's side of a frame in tests: a Direct3D 11 device of its own and
// eye textures filled with a colour, handed over as the host hands them.
#pragma once

#include <d3d11.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <deque>
#include <vector>

#include "render/core/TextureDescriptors.h"
#include "services/compositor/ComRef.h"

namespace QuorTest {

using Rgba = std::array<uint8_t, 4>;

// Creates a Direct3D 11 hardware device and uses it to make single-colour textures and to read
// shared ones back. texture() hands out a descriptor pointer and sharedTexture() a handle, and
// both point into textures_, which only grows, so they stay valid as long as this object does.
// sharedPixel() and sharedSize() open a handle afresh on the same device at each call and drop it
// on return. A failing Direct3D call throws std::runtime_error. Uploads go through the device,
// readbacks through the immediate context, which one thread at a time may use.
class HostDevice {
 public:
  HostDevice() {
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                 device_.put(), nullptr, context_.put()))) {
      throw std::runtime_error("D3D11CreateDevice failed");
    }
  }

  // A shader-readable texture of one colour, kept alive by this object.
  Quor_DX11Texture* texture(int width, int height, Rgba color) {
    // Rows are packed without padding, so 4 x 2 pixels take 32 bytes. The cast comes first so that
    // the product is computed in size_t and not in int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(color.begin(), color.end(), pixels.begin() + i);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // The second field is the bytes per row, 16 for a width of 4. CreateTexture2D copies the
    // pixels during the call, so the vector may go away on return.
    D3D11_SUBRESOURCE_DATA data{pixels.data(), static_cast<UINT>(width * 4), 0};
    // The slot is put in the deque before it is filled, so the descriptor's address is final when
    // it is returned.
    auto& slot = textures_.emplace_back();
    if (FAILED(device_->CreateTexture2D(&desc, &data, slot.texture.put()))) throw std::runtime_error("CreateTexture2D failed");
    slot.descriptor.graphicsAPI = 0;
    slot.descriptor.texture = slot.texture.get();
    return &slot.descriptor;
  }

  // A texture of one colour shared with other processes; returns its
  // legacy shared handle. Kept alive by this object.
  uint64_t sharedTexture(int width, int height, Rgba color) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(color.begin(), color.end(), pixels.begin() + i);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    // Bound for rendering as well as for sampling, so a device that opens the handle can use the
    // texture either way.
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    desc.MiscFlags = D3D11_RESOURCE_MISC_SHARED;
    D3D11_SUBRESOURCE_DATA data{pixels.data(), static_cast<UINT>(width * 4), 0};
    // Only the slot's texture is used here. The slot must stay because a legacy shared handle does
    // not keep its texture alive.
    auto& slot = textures_.emplace_back();
    if (FAILED(device_->CreateTexture2D(&desc, &data, slot.texture.put()))) throw std::runtime_error("CreateTexture2D failed");
    QuorCompositor::ComRef<IDXGIResource> resource;
    if (FAILED(slot.texture->QueryInterface(__uuidof(IDXGIResource), reinterpret_cast<void**>(resource.put())))) {
      throw std::runtime_error("no IDXGIResource");
    }
    HANDLE handle = nullptr;
    if (FAILED(resource->GetSharedHandle(&handle))) throw std::runtime_error("GetSharedHandle failed");
    // The handle is widened through uintptr_t, and sharedPixel() and sharedSize() undo the same
    // casts. A legacy handle is not an NT handle, so CloseHandle must not be called on it.
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  }

  // A pixel of the shared texture `handle`, read through a staging copy.
  Rgba sharedPixel(uint64_t handle, int x, int y) {
    QuorCompositor::ComRef<ID3D11Texture2D> shared;
    if (FAILED(device_->OpenSharedResource(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)),
                                           __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(shared.put())))) {
      throw std::runtime_error("OpenSharedResource failed");
    }
    D3D11_TEXTURE2D_DESC desc{};
    shared->GetDesc(&desc);
    // Size and format stay as in the shared texture because CopyResource needs them to match. A
    // staging texture allows no bind flags, and the copy is not shared, so those fields are
    // cleared.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.MiscFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    QuorCompositor::ComRef<ID3D11Texture2D> staging;
    if (FAILED(device_->CreateTexture2D(&desc, nullptr, staging.put()))) throw std::runtime_error("staging failed");
    context_->CopyResource(staging.get(), shared.get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Without the do-not-wait flag Map blocks until the copy above is done. It does not wait for
    // another device that is still drawing into the shared texture.
    if (FAILED(context_->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped))) throw std::runtime_error("Map failed");
    // RowPitch can exceed width * 4, so rows are stepped by it: with a pitch of 256, pixel (3, 2)
    // starts at byte 2 * 256 + 4 * 3 = 524. x and y must lie inside the texture, and the bytes
    // come in the order of its format.
    const uint8_t* p = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(mapped.RowPitch) * y + 4 * x;
    // Copied out before Unmap, after which the mapped pointer is no longer valid.
    Rgba out{p[0], p[1], p[2], p[3]};
    context_->Unmap(staging.get(), 0);
    return out;
  }
  // The size of the shared texture `handle`.
  std::pair<UINT, UINT> sharedSize(uint64_t handle) {
    QuorCompositor::ComRef<ID3D11Texture2D> shared;
    if (FAILED(device_->OpenSharedResource(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)),
                                           __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(shared.put())))) {
      throw std::runtime_error("OpenSharedResource failed");
    }
    D3D11_TEXTURE2D_DESC desc{};
    shared->GetDesc(&desc);
    return {desc.Width, desc.Height};
  }

  ID3D11Device* device() const { return device_.get(); }

 private:
  // Keeps the reference beside the descriptor that carries its raw pointer, so the two live
  // equally long.
  struct Texture {
    QuorCompositor::ComRef<ID3D11Texture2D> texture;
    Quor_DX11Texture descriptor;
  };
  QuorCompositor::ComRef<ID3D11Device> device_;
  QuorCompositor::ComRef<ID3D11DeviceContext> context_;
  std::deque<Texture> textures_;  // stable addresses: descriptors are handed out by pointer
};

}  // namespace QuorTest
