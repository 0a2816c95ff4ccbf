/*
 * Makes a hardware Direct3D 11 device with its immediate context and hands out eye textures that
 * the CPU fills through that context. A texture goes from createEyeTexture through pairs of map
 * and unmap to release. A failed creation throws, while a failed map returns null.
 */
#include "tools/host/HostDevice.h"

#include <d3d11.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace QuorHost {

namespace {
[[noreturn]] void Fail(const char* call, HRESULT hr) {
  char text[96];
  // The cast prints the raw bits, so E_INVALIDARG reads 0x80070057 and not a negative number.
  std::snprintf(text, sizeof text, "%s failed: HRESULT 0x%08X", call, static_cast<unsigned>(hr));
  throw std::runtime_error(text);
}
}  // namespace

struct HostDevice::Impl {
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  ~Impl() {
    if (context) context->Release();
    if (device) device->Release();
  }
};

HostDevice::HostDevice() : impl_(std::make_unique<Impl>()) {
  D3D_FEATURE_LEVEL level{};
  HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                 &impl_->device, &level, &impl_->context);
  // A throw here skips ~HostDevice, but impl_ is already built, so its own destructor still
  // releases whatever was set.
  if (FAILED(hr)) Fail("D3D11CreateDevice", hr);
}

HostDevice::~HostDevice() = default;

ID3D11Device* HostDevice::device() const { return impl_->device; }

ID3D11Texture2D* HostDevice::createEyeTexture(int width, int height) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  // Drawn on the CPU straight into its memory: no upload, which was a copy
  // of each eye per frame on the render thread.
  desc.Usage = D3D11_USAGE_DYNAMIC;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  ID3D11Texture2D* texture = nullptr;
  HRESULT hr = impl_->device->CreateTexture2D(&desc, nullptr, &texture);
  if (FAILED(hr)) Fail("CreateTexture2D", hr);
  return texture;
}

void HostDevice::release(ID3D11Texture2D* texture) {
  if (texture) texture->Release();
}

uint32_t* HostDevice::map(ID3D11Texture2D* texture, size_t* rowPitch) {
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // On failure rowPitch is left unwritten. On success it may exceed width * 4, since the driver
  // can pad rows.
  if (FAILED(impl_->context->Map(texture, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return nullptr;
  *rowPitch = mapped.RowPitch;
  return static_cast<uint32_t*>(mapped.pData);
}

void HostDevice::unmap(ID3D11Texture2D* texture) { impl_->context->Unmap(texture, 0); }

bool HostDeviceAvailable() { return true; }

}  // namespace QuorHost
