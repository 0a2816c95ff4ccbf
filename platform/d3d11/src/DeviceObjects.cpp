// Views, state objects, shaders, input layouts, queries and fences.
#include <new>

#include "Device.h"
#include "Fence.h"
#include "Query.h"
#include "Shaders.h"
#include "States.h"
#include "Texture2D.h"
#include "Views.h"

namespace QuorD3D11 {
namespace {

// The common end of a Create call: S_FALSE for a check only, else the new
// object (or E_OUTOFMEMORY).
template <typename Out, typename Make>
HRESULT Deliver(Out** out, Make&& make) {
  // Nothing is allocated for a check-only call. Callers must therefore finish all validation
  // before they come here, or S_FALSE would approve bad arguments.
  if (out == nullptr) return S_FALSE;
  // The callers' lambdas use nothrow new, so a failed allocation arrives as null and not as an
  // exception. A ChildCore count starts at 1, and that first reference is the one the application
  // receives; adding another here would leak the object.
  Out* object = make();
  if (object == nullptr) return E_OUTOFMEMORY;
  *out = object;
  return S_OK;
}

// Runs first in the Create methods, so that each later error return leaves the application a null
// pointer instead of a stale one.
template <typename Out>
void Clear(Out** out) {
  if (out) *out = nullptr;
}

// Shared by the vertex and pixel shader calls: `Shader` is the class to build, `Out` the interface
// to return, and `stage` the only stage accepted.
template <typename Shader, typename Out>
HRESULT CreateProgramShader(Device& device, const void* blob, SIZE_T size, QuorShaderPrograms::Stage stage, Out** out) {
  Clear(out);
  const auto parsed = QuorShaderPrograms::ParseDescriptor(blob, size);
  // The test for a failed parse must come first, because the stage can be read only from a parsed
  // descriptor.
  if (!parsed || parsed->stage != stage) return E_INVALIDARG;
  return Deliver(out, [&]() -> Out* { return new (std::nothrow) Shader(device, parsed->program); });
}

}  // namespace

HRESULT Device::CreateShaderResourceView(ID3D11Resource* pResource, const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc,
                                         ID3D11ShaderResourceView** ppSRView) {
  Clear(ppSRView);
  // Null here means that the resource is not one of this library's 2D textures.
  Texture2D* texture = Implementation<Texture2D>(pResource);
  // Only 2D textures have views here, and only the device that made one.
  if (texture == nullptr || &texture->owner() != this) return E_INVALIDARG;
  D3D11_SHADER_RESOURCE_VIEW_DESC desc;
  ViewRange range;
  // pDesc is passed on unchecked because a null description is legal in Direct3D and asks for a
  // default view. The view is built from the resolved `desc` and `range`, not from the
  // application's structure.
  if (const HRESULT hr = ResolveShaderResourceView(*texture, pDesc, &desc, &range); FAILED(hr)) return hr;
  return Deliver(ppSRView, [&]() -> ID3D11ShaderResourceView* {
    return new (std::nothrow) ShaderResourceView(*this, *texture, desc, range);
  });
}

HRESULT Device::CreateRenderTargetView(ID3D11Resource* pResource, const D3D11_RENDER_TARGET_VIEW_DESC* pDesc,
                                       ID3D11RenderTargetView** ppRTView) {
  Clear(ppRTView);
  Texture2D* texture = Implementation<Texture2D>(pResource);
  // The view takes its internal reference on this device, so a texture that belongs to another
  // device is refused.
  if (texture == nullptr || &texture->owner() != this) return E_INVALIDARG;
  D3D11_RENDER_TARGET_VIEW_DESC desc;
  ViewRange range;
  // Any failure is returned before Deliver, so a description that does not fit the texture is
  // reported even when ppRTView is null.
  if (const HRESULT hr = ResolveRenderTargetView(*texture, pDesc, &desc, &range); FAILED(hr)) return hr;
  return Deliver(ppRTView, [&]() -> ID3D11RenderTargetView* {
    return new (std::nothrow) RenderTargetView(*this, *texture, desc, range);
  });
}

HRESULT Device::CreateBlendState(const D3D11_BLEND_DESC* pBlendStateDesc, ID3D11BlendState** ppBlendState) {
  Clear(ppBlendState);
  // There is no default for a null description here, unlike for views; the null test also guards
  // the dereference after it.
  if (pBlendStateDesc == nullptr || !ValidBlendDesc(*pBlendStateDesc)) return E_INVALIDARG;
  return Deliver(ppBlendState,
                 [&]() -> ID3D11BlendState* { return new (std::nothrow) BlendState(*this, *pBlendStateDesc); });
}

HRESULT Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* pRasterizerDesc,
                                      ID3D11RasterizerState** ppRasterizerState) {
  Clear(ppRasterizerState);
  if (pRasterizerDesc == nullptr || !ValidRasterizerDesc(*pRasterizerDesc)) return E_INVALIDARG;
  return Deliver(ppRasterizerState, [&]() -> ID3D11RasterizerState* {
    return new (std::nothrow) RasterizerState(*this, *pRasterizerDesc);
  });
}

HRESULT Device::CreateSamplerState(const D3D11_SAMPLER_DESC* pSamplerDesc, ID3D11SamplerState** ppSamplerState) {
  Clear(ppSamplerState);
  if (pSamplerDesc == nullptr || !ValidSamplerDesc(*pSamplerDesc)) return E_INVALIDARG;
  return Deliver(ppSamplerState,
                 [&]() -> ID3D11SamplerState* { return new (std::nothrow) SamplerState(*this, *pSamplerDesc); });
}

HRESULT Device::CreateVertexShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage*,
                                   ID3D11VertexShader** ppVertexShader) {
  // The class linkage parameter is unnamed and unused, so passing one is not an error.
  return CreateProgramShader<VertexShader>(*this, pShaderBytecode, BytecodeLength, QuorShaderPrograms::Stage::Vertex,
                                           ppVertexShader);
}

HRESULT Device::CreatePixelShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage*,
                                  ID3D11PixelShader** ppPixelShader) {
  return CreateProgramShader<PixelShader>(*this, pShaderBytecode, BytecodeLength, QuorShaderPrograms::Stage::Pixel,
                                          ppPixelShader);
}

HRESULT Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pInputElementDescs, UINT NumElements,
                                  const void* pShaderBytecodeWithInputSignature, SIZE_T BytecodeLength,
                                  ID3D11InputLayout** ppInputLayout) {
  Clear(ppInputLayout);
  // Left uninitialised: the values mean something only once ResolveInputLayout has succeeded, so
  // the failure return has to stay ahead of their use.
  std::uint32_t offsets[VertexInputCount];
  if (const HRESULT hr = ResolveInputLayout(pInputElementDescs, NumElements, pShaderBytecodeWithInputSignature,
                                            BytecodeLength, offsets);
      FAILED(hr)) {
    return hr;
  }
  return Deliver(ppInputLayout, [&]() -> ID3D11InputLayout* { return new (std::nothrow) InputLayout(*this, offsets); });
}

HRESULT Device::CreateQuery(const D3D11_QUERY_DESC* pQueryDesc, ID3D11Query** ppQuery) {
  Clear(ppQuery);
  if (pQueryDesc == nullptr) return E_INVALIDARG;
  // The type is tested before the flags, so an unsupported query type gives E_NOTIMPL even if its
  // MiscFlags are wrong as well.
  if (Raw(pQueryDesc->Query) != D3D11_QUERY_EVENT) return E_NOTIMPL;  // only event queries are offered
  if (pQueryDesc->MiscFlags != 0) return E_INVALIDARG;
  return Deliver(ppQuery, [&]() -> ID3D11Query* { return new (std::nothrow) Query(*this, *pQueryDesc); });
}

HRESULT Device::CreateFence(UINT64 InitialValue, D3D11_FENCE_FLAG Flags, REFIID ReturnedInterface, void** ppFence) {
  if (ppFence == nullptr) return E_POINTER;
  *ppFence = nullptr;
  constexpr UINT kKnown = D3D11_FENCE_FLAG_NONE | D3D11_FENCE_FLAG_SHARED | D3D11_FENCE_FLAG_SHARED_CROSS_ADAPTER |
                          D3D11_FENCE_FLAG_NON_MONITORED;
  // Flags are only checked for unknown bits; the fence itself is built from the initial value
  // alone.
  if (Raw(Flags) & ~kKnown) return E_INVALIDARG;
  Fence* fence = new (std::nothrow) Fence(*this, InitialValue);
  if (fence == nullptr) return E_OUTOFMEMORY;
  // QueryInterface adds the caller's reference and Release then drops the one from construction.
  // On success the caller holds the only reference; if the interface is refused, that Release
  // frees the fence.
  const HRESULT hr = fence->QueryInterface(ReturnedInterface, ppFence);
  fence->Release();
  return hr;
}

}  // namespace QuorD3D11
