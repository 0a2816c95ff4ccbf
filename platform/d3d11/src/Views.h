// Shader-resource and render-target views of 2D textures. A view keeps its
// texture alive and remembers the part it sees, already resolved (the format
// that a typeless texture is read as, the mips and array slices).
#pragma once

#include "ComRef.h"
#include "DeviceChild.h"
#include "Texture2D.h"

namespace QuorD3D11 {

struct ViewRange {
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  UINT firstMip = 0;
  UINT mipCount = 1;
  UINT firstSlice = 0;
  UINT sliceCount = 1;
  bool cube = false;
};

class ShaderResourceView final : public DeviceChild<ID3D11ShaderResourceView> {
 public:
  static constexpr GUID kIid = PrivateIid(4);

  ShaderResourceView(Device& device, Texture2D& texture, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                     const ViewRange& range);
  Texture2D& texture() const { return *texture_; }
  const ViewRange& range() const { return range_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  void STDMETHODCALLTYPE GetResource(ID3D11Resource** ppResource) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc) override;

 private:
  Texture2D* texture_;
  ComRef<ID3D11Resource> resource_;
  D3D11_SHADER_RESOURCE_VIEW_DESC desc_;
  ViewRange range_;
};

class RenderTargetView final : public DeviceChild<ID3D11RenderTargetView> {
 public:
  static constexpr GUID kIid = PrivateIid(5);

  RenderTargetView(Device& device, Texture2D& texture, const D3D11_RENDER_TARGET_VIEW_DESC& desc,
                   const ViewRange& range);
  Texture2D& texture() const { return *texture_; }
  const ViewRange& range() const { return range_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  void STDMETHODCALLTYPE GetResource(ID3D11Resource** ppResource) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* pDesc) override;

 private:
  Texture2D* texture_;
  ComRef<ID3D11Resource> resource_;
  D3D11_RENDER_TARGET_VIEW_DESC desc_;
  ViewRange range_;
};

// Resolve and check a view description against a texture: E_INVALIDARG for
// a view the texture cannot have (wrong bind flag, format of another family,
// a typeless view format, mips or slices out of range).
HRESULT ResolveShaderResourceView(const Texture2D& texture, const D3D11_SHADER_RESOURCE_VIEW_DESC* requested,
                                  D3D11_SHADER_RESOURCE_VIEW_DESC* desc, ViewRange* range);
HRESULT ResolveRenderTargetView(const Texture2D& texture, const D3D11_RENDER_TARGET_VIEW_DESC* requested,
                                D3D11_RENDER_TARGET_VIEW_DESC* desc, ViewRange* range);

}  // namespace QuorD3D11
