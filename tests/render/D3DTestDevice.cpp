#include "tests/render/D3DTestDevice.h"

#include <d3d11_4.h>
#include <dxgi1_2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/errors/SystemErrorText.h"

namespace QuorTest {

D3DTestDevice::D3DTestDevice() {
  const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                       device.put(), &featureLevel, context.put());
  if (FAILED(hr)) {
    error_ = "D3D11CreateDevice: " + Quor::HResultToString(hr);
    device.reset();
    context.reset();
  }
}

D3DTestDevice::D3DTestDevice(Quor::ComPtr<ID3D11Device> existing) : device(std::move(existing)) {
  device->GetImmediateContext(context.put());
  featureLevel = device->GetFeatureLevel();
}

Quor::ComPtr<ID3D11Texture2D> D3DTestDevice::texture(int width, int height, const Pixels& pixels,
                                                     DXGI_FORMAT format) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  D3D11_SUBRESOURCE_DATA initial{};
  initial.pSysMem = pixels.data();
  initial.SysMemPitch = static_cast<UINT>(width * 4);
  Quor::ComPtr<ID3D11Texture2D> result;
  const HRESULT hr = device->CreateTexture2D(&desc, &initial, result.put());
  if (FAILED(hr)) {
    std::fprintf(stderr, "CreateTexture2D: %s\n", Quor::HResultToString(hr).c_str());
    std::abort();
  }
  return result;
}

Pixels D3DTestDevice::read(ID3D11Texture2D* texture) {
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  Quor::ComPtr<ID3D11Texture2D> staging;
  if (FAILED(device->CreateTexture2D(&desc, nullptr, staging.put()))) return {};
  context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, texture, 0, nullptr);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (FAILED(context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped))) return {};
  Pixels pixels(static_cast<size_t>(desc.Width) * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                desc.Width * 4);
  }
  context->Unmap(staging.get(), 0);
  return pixels;
}

bool D3DTestDevice::has11_4() {
  Quor::ComPtr<ID3D11Device5> device5;
  Quor::ComPtr<ID3D11DeviceContext4> context4;
  return SUCCEEDED(device.as(device5)) && device5 && SUCCEEDED(context.as(context4)) && context4;
}

bool D3DTestDevice::hasSharedHandles() {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = desc.Height = 4;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  desc.MiscFlags = D3D11_RESOURCE_MISC_SHARED;
  Quor::ComPtr<ID3D11Texture2D> texture;
  if (FAILED(device->CreateTexture2D(&desc, nullptr, texture.put()))) return false;
  Quor::ComPtr<IDXGIResource1> resource;
  if (FAILED(texture.as(resource)) || !resource) return false;
  HANDLE handle = nullptr;
  return SUCCEEDED(resource->GetSharedHandle(&handle)) && handle != nullptr;
}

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
