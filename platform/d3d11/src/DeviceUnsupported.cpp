// The device methods that this software device does not offer: no
// 1D/3D textures, depth-stencil, unordered access, deferred contexts, class
// linkage, counters, tiled resources or the 11.1+ description variants.
// Out-pointers are cleared and the calls answer E_NOTIMPL.
#include "Device.h"

namespace QuorD3D11 {

// The descriptor and initial data are unnamed because nothing here reads them, so an invalid
// descriptor gets the same answer as a valid one. A null ppTexture1D, which Direct3D treats as a
// request to validate only, is accepted without a write and gets E_NOTIMPL too, not S_FALSE.
HRESULT Device::CreateTexture1D(const D3D11_TEXTURE1D_DESC*, const D3D11_SUBRESOURCE_DATA*, ID3D11Texture1D** ppTexture1D) {
  if (ppTexture1D) *ppTexture1D = nullptr;
  return E_NOTIMPL;
}

// Refused before the initial data is looked at, so nothing is allocated and the caller has nothing
// to release.
HRESULT Device::CreateTexture3D(const D3D11_TEXTURE3D_DESC*, const D3D11_SUBRESOURCE_DATA*, ID3D11Texture3D** ppTexture3D) {
  if (ppTexture3D) *ppTexture3D = nullptr;
  return E_NOTIMPL;
}

// The resource is not touched and no reference is taken on it, so its lifetime is the same after
// the call as before.
HRESULT Device::CreateUnorderedAccessView(ID3D11Resource*, const D3D11_UNORDERED_ACCESS_VIEW_DESC*, ID3D11UnorderedAccessView** ppUAView) {
  if (ppUAView) *ppUAView = nullptr;
  return E_NOTIMPL;
}

// The format table in Formats.cpp does list a depth format, DXGI_FORMAT_D32_FLOAT_S8X24_UINT, but
// with neither the shader resource nor the render target flag; this refusal is the matching answer
// on the view side.
HRESULT Device::CreateDepthStencilView(ID3D11Resource*, const D3D11_DEPTH_STENCIL_VIEW_DESC*, ID3D11DepthStencilView** ppDepthStencilView) {
  if (ppDepthStencilView) *ppDepthStencilView = nullptr;
  return E_NOTIMPL;
}

// The bytecode is not parsed, so malformed bytecode is not told apart from a valid shader.
HRESULT Device::CreateGeometryShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11GeometryShader** ppGeometryShader) {
  if (ppGeometryShader) *ppGeometryShader = nullptr;
  return E_NOTIMPL;
}

// The declaration entries and the stride array are not read, so their counts are not checked
// against them and both pointers may be null.
HRESULT Device::CreateGeometryShaderWithStreamOutput(const void*, SIZE_T, const D3D11_SO_DECLARATION_ENTRY*, UINT, const UINT*, UINT, UINT, ID3D11ClassLinkage*, ID3D11GeometryShader** ppGeometryShader) {
  if (ppGeometryShader) *ppGeometryShader = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateHullShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11HullShader** ppHullShader) {
  if (ppHullShader) *ppHullShader = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateDomainShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11DomainShader** ppDomainShader) {
  if (ppDomainShader) *ppDomainShader = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateComputeShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11ComputeShader** ppComputeShader) {
  if (ppComputeShader) *ppComputeShader = nullptr;
  return E_NOTIMPL;
}

// Direct3D 11 hands out linkage objects through this method, so a caller of this device has none
// of its own to pass to the shader creation methods.
HRESULT Device::CreateClassLinkage(ID3D11ClassLinkage** ppLinkage) {
  if (ppLinkage) *ppLinkage = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC*, ID3D11DepthStencilState** ppDepthStencilState) {
  if (ppDepthStencilState) *ppDepthStencilState = nullptr;
  return E_NOTIMPL;
}

// The query description is not examined, so the answer does not depend on which kind of predicate
// is asked for.
HRESULT Device::CreatePredicate(const D3D11_QUERY_DESC*, ID3D11Predicate** ppPredicate) {
  if (ppPredicate) *ppPredicate = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateCounter(const D3D11_COUNTER_DESC*, ID3D11Counter** ppCounter) {
  if (ppCounter) *ppCounter = nullptr;
  return E_NOTIMPL;
}

// The numbered variants below differ from this one only in the interface they would return. Each
// is a separate virtual of its ID3D11Device version and needs its own override, so a change in
// behaviour has to be made in all four.
HRESULT Device::CreateDeferredContext(UINT, ID3D11DeviceContext** ppDeferredContext) {
  if (ppDeferredContext) *ppDeferredContext = nullptr;
  return E_NOTIMPL;
}

// The signature has no HRESULT to carry a refusal; the structure keeps what the caller put there.
void Device::CheckCounterInfo(D3D11_COUNTER_INFO*) {
}

// Unlike the creation methods, this one writes none of its outputs: the type, the strings and
// their lengths keep their old contents. A caller has to test the HRESULT before reading them.
HRESULT Device::CheckCounter(const D3D11_COUNTER_DESC*, D3D11_COUNTER_TYPE*, UINT*, LPSTR, UINT*, LPSTR, UINT*, LPSTR, UINT*) {
  return E_NOTIMPL;
}

HRESULT Device::CreateDeferredContext1(UINT, ID3D11DeviceContext1** ppDeferredContext) {
  if (ppDeferredContext) *ppDeferredContext = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateBlendState1(const D3D11_BLEND_DESC1*, ID3D11BlendState1** ppBlendState) {
  if (ppBlendState) *ppBlendState = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateRasterizerState1(const D3D11_RASTERIZER_DESC1*, ID3D11RasterizerState1** ppRasterizerState) {
  if (ppRasterizerState) *ppRasterizerState = nullptr;
  return E_NOTIMPL;
}

// Only the state pointer is cleared. The chosen feature level, an optional output, is not written,
// so it means nothing after this call.
HRESULT Device::CreateDeviceContextState(UINT, const D3D_FEATURE_LEVEL*, UINT, UINT, REFIID, D3D_FEATURE_LEVEL*, ID3DDeviceContextState** ppContextState) {
  if (ppContextState) *ppContextState = nullptr;
  return E_NOTIMPL;
}

// The result is an untyped void** whose type the REFIID would give; clearing it keeps a caller
// from casting a stale pointer to that interface.
HRESULT Device::OpenSharedResourceByName(LPCWSTR, DWORD, REFIID, void** ppResource) {
  if (ppResource) *ppResource = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateDeferredContext2(UINT, ID3D11DeviceContext2** ppDeferredContext) {
  if (ppDeferredContext) *ppDeferredContext = nullptr;
  return E_NOTIMPL;
}

// No HRESULT here either, and the tile counts and shapes are not written.
void Device::GetResourceTiling(ID3D11Resource*, UINT*, D3D11_PACKED_MIP_DESC*, D3D11_TILE_SHAPE*, UINT*, UINT, D3D11_SUBRESOURCE_TILING*) {
}

HRESULT Device::CreateTexture2D1(const D3D11_TEXTURE2D_DESC1*, const D3D11_SUBRESOURCE_DATA*, ID3D11Texture2D1** ppTexture2D) {
  if (ppTexture2D) *ppTexture2D = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateTexture3D1(const D3D11_TEXTURE3D_DESC1*, const D3D11_SUBRESOURCE_DATA*, ID3D11Texture3D1** ppTexture3D) {
  if (ppTexture3D) *ppTexture3D = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateRasterizerState2(const D3D11_RASTERIZER_DESC2*, ID3D11RasterizerState2** ppRasterizerState) {
  if (ppRasterizerState) *ppRasterizerState = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateShaderResourceView1(ID3D11Resource*, const D3D11_SHADER_RESOURCE_VIEW_DESC1*, ID3D11ShaderResourceView1** ppSRView1) {
  if (ppSRView1) *ppSRView1 = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateUnorderedAccessView1(ID3D11Resource*, const D3D11_UNORDERED_ACCESS_VIEW_DESC1*, ID3D11UnorderedAccessView1** ppUAView1) {
  if (ppUAView1) *ppUAView1 = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateRenderTargetView1(ID3D11Resource*, const D3D11_RENDER_TARGET_VIEW_DESC1*, ID3D11RenderTargetView1** ppRTView1) {
  if (ppRTView1) *ppRTView1 = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateQuery1(const D3D11_QUERY_DESC1*, ID3D11Query1** ppQuery1) {
  if (ppQuery1) *ppQuery1 = nullptr;
  return E_NOTIMPL;
}

HRESULT Device::CreateDeferredContext3(UINT, ID3D11DeviceContext3** ppDeferredContext) {
  if (ppDeferredContext) *ppDeferredContext = nullptr;
  return E_NOTIMPL;
}

void Device::WriteToSubresource(ID3D11Resource*, UINT, const D3D11_BOX*, const void*, UINT, UINT) {
}

void Device::ReadFromSubresource(void*, UINT, UINT, ID3D11Resource*, UINT, const D3D11_BOX*) {
}

// The counterpart of Fence::CreateSharedHandle, which gives out a null handle and E_NOTIMPL, so
// fences of this device yield no handle to open here.
HRESULT Device::OpenSharedFence(HANDLE, REFIID, void** ppFence) {
  if (ppFence) *ppFence = nullptr;
  return E_NOTIMPL;
}

// This method comes from IDXGIDevice rather than from ID3D11Device, but it refuses in the same
// way.
HRESULT Device::CreateSurface(const DXGI_SURFACE_DESC*, UINT, DXGI_USAGE, const DXGI_SHARED_RESOURCE*,
                              IDXGISurface** ppSurface) {
  if (ppSurface) *ppSurface = nullptr;
  return E_NOTIMPL;
}

}  // namespace QuorD3D11
