#include "tests/support/D3D11TestDevice.h"

#include <d3d11_4.h>
#include <dxgi1_2.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace QuorTest {

namespace {

std::string FailureText(const char* call, HRESULT hr) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed: HRESULT 0x%08X", call, static_cast<unsigned>(hr));
  return text;
}

void Check(const char* call, HRESULT hr) {
  if (FAILED(hr)) throw std::runtime_error(FailureText(call, hr));
}

}  // namespace

D3D11TestDevice::D3D11TestDevice() {
  const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                       device.put(), &featureLevel, context.put());
  if (FAILED(hr)) {
    error_ = FailureText("D3D11CreateDevice", hr);
    device.reset();
    context.reset();
  }
}

D3D11TestDevice::D3D11TestDevice(Quor::ComPtr<ID3D11Device> existing) : device(std::move(existing)) {
  device->GetImmediateContext(context.put());
  featureLevel = device->GetFeatureLevel();
}

Quor::ComPtr<ID3D11Texture2D> D3D11TestDevice::texture(int width, int height, const void* pixels,
                                                       const TextureOptions& options) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = options.format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = options.bind;
  desc.MiscFlags = options.misc;
  D3D11_SUBRESOURCE_DATA initial{};
  initial.pSysMem = pixels;
  initial.SysMemPitch = static_cast<UINT>(width) * 4;
  Quor::ComPtr<ID3D11Texture2D> result;
  Check("CreateTexture2D", device->CreateTexture2D(&desc, pixels != nullptr ? &initial : nullptr, result.put()));
  return result;
}

Quor::ComPtr<ID3D11Texture2D> D3D11TestDevice::texture(int width, int height, const Pixels& pixels,
                                                       DXGI_FORMAT format) {
  // The device would read a short buffer past its end.
  if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    throw std::invalid_argument("texture: fewer pixels than the texture has");
  }
  TextureOptions options;
  options.format = format;
  return texture(width, height, pixels.data(), options);
}

Pixels D3D11TestDevice::read(ID3D11Texture2D* texture) {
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
    std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width],
                static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch, desc.Width * 4);
  }
  context->Unmap(staging.get(), 0);
  return pixels;
}

uint64_t D3D11TestDevice::sharedHandle(ID3D11Texture2D* texture) {
  Quor::ComPtr<IDXGIResource> resource;
  Check("QueryInterface(IDXGIResource)",
        texture->QueryInterface(__uuidof(IDXGIResource), reinterpret_cast<void**>(resource.put())));
  HANDLE handle = nullptr;
  Check("GetSharedHandle", resource->GetSharedHandle(&handle));
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

Quor::ComPtr<ID3D11Texture2D> D3D11TestDevice::openShared(uint64_t handle) {
  Quor::ComPtr<ID3D11Texture2D> shared;
  Check("OpenSharedResource",
        device->OpenSharedResource(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)), __uuidof(ID3D11Texture2D),
                                   reinterpret_cast<void**>(shared.put())));
  return shared;
}

bool D3D11TestDevice::has11_4() {
  Quor::ComPtr<ID3D11Device5> device5;
  Quor::ComPtr<ID3D11DeviceContext4> context4;
  return SUCCEEDED(device.as(device5)) && device5 && SUCCEEDED(context.as(context4)) && context4;
}

bool D3D11TestDevice::hasSharedHandles() {
  TextureOptions options;
  options.misc = D3D11_RESOURCE_MISC_SHARED;
  Quor::ComPtr<ID3D11Texture2D> probe;
  try {
    probe = texture(4, 4, nullptr, options);
  } catch (const std::runtime_error&) {
    return false;
  }
  Quor::ComPtr<IDXGIResource1> resource;
  if (FAILED(probe.as(resource)) || !resource) return false;
  HANDLE handle = nullptr;
  return SUCCEEDED(resource->GetSharedHandle(&handle)) && handle != nullptr;
}

}  // namespace QuorTest
