// Helpers for the device tests: an owning COM pointer, a device, textures
// with known texels, and read-back through a staging copy.
#pragma once

#include <gtest/gtest.h>

#include <d3d11_4.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace QuorD3D11Test {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(other.detach()) {}
  ~ComPtr() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T** put() {
    reset();
    return &p_;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives up ownership (the caller releases).
  T* detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_ = nullptr;
};

// The reference count of a COM object (AddRef then Release, as tests do it).
inline ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

struct DeviceAndContext {
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
};

inline void CreateDevice(DeviceAndContext& out) {
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              out.device.put(), nullptr, out.context.put()),
            S_OK);
}

inline D3D11_TEXTURE2D_DESC TextureDesc(UINT width, UINT height, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM,
                                        UINT bind = D3D11_BIND_SHADER_RESOURCE, UINT misc = 0) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = bind;
  desc.MiscFlags = misc;
  return desc;
}

// Bytes of a pattern that differs at every byte position of an image.
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 251);
  return bytes;
}

// The tightly packed rows of subresource 0 of `texture`, through a staging
// copy with CPU read access.
inline std::vector<std::uint8_t> ReadBack(ID3D11Device* device, ID3D11DeviceContext* context,
                                          ID3D11Texture2D* texture, std::uint32_t rowBytes, std::uint32_t rows) {
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  ComPtr<ID3D11Texture2D> staging;
  EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, staging.put()), S_OK);
  if (!staging) return {};
  context->CopyResource(staging.get(), texture);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  EXPECT_EQ(context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowBytes) * rows);
  if (mapped.pData != nullptr) {
    EXPECT_GE(mapped.RowPitch, rowBytes);
    for (std::uint32_t y = 0; y < rows; ++y) {
      std::memcpy(bytes.data() + static_cast<std::size_t>(y) * rowBytes,
                  static_cast<const std::uint8_t*>(mapped.pData) + static_cast<std::size_t>(y) * mapped.RowPitch,
                  rowBytes);
    }
  }
  context->Unmap(staging.get(), 0);
  return bytes;
}

// A shared texture as another device opens it through its legacy handle;
// empty (after a test failure) when that fails.
inline ComPtr<ID3D11Texture2D> OpenOn(ID3D11Device* device, ID3D11Texture2D* shared) {
  ComPtr<IDXGIResource> resource;
  EXPECT_EQ(shared->QueryInterface(IID_PPV_ARGS(resource.put())), S_OK);
  HANDLE handle = nullptr;
  if (resource) {
    EXPECT_EQ(resource->GetSharedHandle(&handle), S_OK);
  }
  ComPtr<ID3D11Texture2D> opened;
  EXPECT_EQ(device->OpenSharedResource(handle, IID_PPV_ARGS(opened.put())), S_OK);
  return opened;
}

}  // namespace QuorD3D11Test
