// The software device: ID3D11Device5 and IDXGIDevice1 on one object, with
// one immediate context. Resource and state creation is free-threaded, as on
// Direct3D 11; the context is used by one thread at a time.
//
// Lifetime: the device's own count is what AddRef/Release report; while it
// is above 0 it holds one internal reference. Every child object, and the
// immediate context while it is referenced, hold one each too. When neither
// the device nor its context is referenced any more, the context lets go of
// its bound state (which may free the children bound there), and the object
// is freed with the last internal reference.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "ComRef.h"
#include "Interfaces.h"
#include "PrivateData.h"

namespace QuorD3D11 {

// A declaration is enough here, because the header only names Adapter and Context through
// references and a unique_ptr.
class Adapter;
// unique_ptr<Context> needs the full type where it is destroyed, so ~Device has no body in this
// header. It must be defined where Context is complete.
class Context;

// Two COM interface chains meet in this object, each with its own IUnknown base, and a single set
// of overrides serves both. A plain conversion of a Device to IUnknown* is therefore ambiguous and
// has to go through one named chain. COM identity also asks that QueryInterface for IUnknown give
// the same pointer whichever chain it is called on.
class Device final : public ID3D11Device5, public IDXGIDevice1 {
 public:
  static constexpr GUID kIid = PrivateIid(1);

  // `adapter` is the adapter the device runs on (a new reference is taken).
  Device(Adapter& adapter, D3D_FEATURE_LEVEL level, UINT flags);
  // Children keep a plain reference to their device (ChildCore::device_), and COM identity is the
  // object's address, so the object can be neither copied nor moved.
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Touches no count: the caller must already hold something that keeps the device object alive
  // while it uses the result.
  Context& context() { return *context_; }
  // QUOR_D3D11_NO_11_4=1 when the device was created hides ID3D11Device5 and
  // ID3D11DeviceContext4.
  bool offers11_4() const { return offers11_4_; }

  // Takes one internal reference, which must be matched by exactly one releaseInternal. A child
  // gets its reference in the ChildCore constructor, through AcquireDevice, and gives it back in
  // the destructor.
  void acquireInternal();
  // May free the device, so a caller must not touch it afterwards unless it holds another
  // reference. ChildCore does this in its destructor body, at a point where its private data is
  // still to be destroyed, so that data must not need the device.
  void releaseInternal();
  // The context's count went 0 -> 1 or 1 -> 0.
  void contextReferenced();
  // The counterpart of contextReferenced. With the device's public count also at 0, this is the
  // moment at which the bound state can no longer be reached and has to go; otherwise children
  // bound in the context would keep the device alive, and the device would keep them.
  void contextUnreferenced();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  // The public count can rise from 0 again: a child that outlives the application's last device
  // reference still hands the device out through ChildCore::getDevice, which calls AddRef. That
  // step from 0 to 1 has to take the internal reference for the public count anew.
  ULONG STDMETHODCALLTYPE AddRef() override;
  // Returns the public count only. If an application drops its last device reference while one
  // texture is alive, it sees 0, yet the object stays until the texture's internal reference is
  // gone too.
  ULONG STDMETHODCALLTYPE Release() override;

  // ID3D11Device
  HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                         ID3D11Buffer** ppBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateTexture1D(const D3D11_TEXTURE1D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                            ID3D11Texture1D** ppTexture1D) override;
  // MipLevels 0 is resolved to the full chain before anything is created. pInitialData, when
  // given, needs one entry for each subresource, so 3 mips in 2 slices take 6 entries. A null
  // ppTexture2D makes the call a check that ends in S_FALSE.
  HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                            ID3D11Texture2D** ppTexture2D) override;
  HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                            ID3D11Texture3D** ppTexture3D) override;
  // Takes only a Texture2D that this same device made; another kind of resource, or a texture of a
  // second device, gives E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* pResource,
                                                     const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc,
                                                     ID3D11ShaderResourceView** ppSRView) override;
  HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D11Resource* pResource,
                                                      const D3D11_UNORDERED_ACCESS_VIEW_DESC* pDesc,
                                                      ID3D11UnorderedAccessView** ppUAView) override;
  // Follows the same path as CreateShaderResourceView, with its own rules for resolving the
  // description.
  HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* pResource, const D3D11_RENDER_TARGET_VIEW_DESC* pDesc,
                                                   ID3D11RenderTargetView** ppRTView) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* pResource, const D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc,
                                                   ID3D11DepthStencilView** ppDepthStencilView) override;
  // The element list is matched against the shader blob once, here, and the layout object is built
  // from the resulting offsets alone.
  HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pInputElementDescs, UINT NumElements,
                                              const void* pShaderBytecodeWithInputSignature, SIZE_T BytecodeLength,
                                              ID3D11InputLayout** ppInputLayout) override;
  // The blob is read as a QuorShaderPrograms descriptor that selects a program. One that does not
  // parse, or that belongs to another stage, gives E_INVALIDARG. The class linkage is ignored.
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                               ID3D11ClassLinkage* pClassLinkage,
                                               ID3D11VertexShader** ppVertexShader) override;
  HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                 ID3D11ClassLinkage* pClassLinkage,
                                                 ID3D11GeometryShader** ppGeometryShader) override;
  HRESULT STDMETHODCALLTYPE CreateGeometryShaderWithStreamOutput(
      const void* pShaderBytecode, SIZE_T BytecodeLength, const D3D11_SO_DECLARATION_ENTRY* pSODeclaration,
      UINT NumEntries, const UINT* pBufferStrides, UINT NumStrides, UINT RasterizedStream,
      ID3D11ClassLinkage* pClassLinkage, ID3D11GeometryShader** ppGeometryShader) override;
  // Works like CreateVertexShader but accepts only blobs of the pixel stage, so a vertex blob
  // passed here is refused instead of being bound to the wrong stage later.
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                              ID3D11ClassLinkage* pClassLinkage,
                                              ID3D11PixelShader** ppPixelShader) override;
  HRESULT STDMETHODCALLTYPE CreateHullShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                             ID3D11ClassLinkage* pClassLinkage,
                                             ID3D11HullShader** ppHullShader) override;
  HRESULT STDMETHODCALLTYPE CreateDomainShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                               ID3D11ClassLinkage* pClassLinkage,
                                               ID3D11DomainShader** ppDomainShader) override;
  HRESULT STDMETHODCALLTYPE CreateComputeShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                ID3D11ClassLinkage* pClassLinkage,
                                                ID3D11ComputeShader** ppComputeShader) override;
  HRESULT STDMETHODCALLTYPE CreateClassLinkage(ID3D11ClassLinkage** ppLinkage) override;
  // Each success allocates a new state object; equal descriptions are not merged, so two identical
  // calls return two different pointers.
  HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* pBlendStateDesc,
                                             ID3D11BlendState** ppBlendState) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* pDepthStencilDesc,
                                                    ID3D11DepthStencilState** ppDepthStencilState) override;
  // The description is required, and it is validated before the output pointer is looked at, so a
  // check-only call still reports a bad one.
  HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* pRasterizerDesc,
                                                  ID3D11RasterizerState** ppRasterizerState) override;
  // Validated and allocated in the same way as the blend and rasterizer states.
  HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* pSamplerDesc,
                                               ID3D11SamplerState** ppSamplerState) override;
  // Offers D3D11_QUERY_EVENT without flags. Any other query type gives E_NOTIMPL, and an event
  // query with MiscFlags set gives E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* pQueryDesc, ID3D11Query** ppQuery) override;
  HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* pPredicateDesc,
                                            ID3D11Predicate** ppPredicate) override;
  HRESULT STDMETHODCALLTYPE CreateCounter(const D3D11_COUNTER_DESC* pCounterDesc, ID3D11Counter** ppCounter) override;
  HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT ContextFlags, ID3D11DeviceContext** ppDeferredContext) override;
  // Opens a texture by its legacy shared handle, a nonzero value that fits in 32 bits, and returns
  // it as the interface asked for.
  HRESULT STDMETHODCALLTYPE OpenSharedResource(HANDLE hResource, REFIID ReturnedInterface, void** ppResource) override;
  HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT Format, UINT* pFormatSupport) override;
  HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT Format, UINT SampleCount,
                                                          UINT* pNumQualityLevels) override;
  void STDMETHODCALLTYPE CheckCounterInfo(D3D11_COUNTER_INFO* pCounterInfo) override;
  HRESULT STDMETHODCALLTYPE CheckCounter(const D3D11_COUNTER_DESC* pDesc, D3D11_COUNTER_TYPE* pType,
                                         UINT* pActiveCounters, LPSTR szName, UINT* pNameLength, LPSTR szUnits,
                                         UINT* pUnitsLength, LPSTR szDescription, UINT* pDescriptionLength) override;
  HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE Feature, void* pFeatureSupportData,
                                                UINT FeatureSupportDataSize) override;
  // ID3D11Device and IDXGIObject declare the three private data methods with the same signatures,
  // so one override answers for both chains: data set through one interface is found through the
  // other.
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) override;
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) override;
  D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override;
  UINT STDMETHODCALLTYPE GetCreationFlags() override;
  HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override;
  // By the Direct3D contract the context comes back with a reference that the caller must release.
  // Such references are what contextReferenced and contextUnreferenced follow.
  void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) override;
  HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT RaiseFlags) override;
  UINT STDMETHODCALLTYPE GetExceptionMode() override;

  // ID3D11Device1
  void STDMETHODCALLTYPE GetImmediateContext1(ID3D11DeviceContext1** ppImmediateContext) override;
  HRESULT STDMETHODCALLTYPE CreateDeferredContext1(UINT ContextFlags, ID3D11DeviceContext1** ppDeferredContext) override;
  HRESULT STDMETHODCALLTYPE CreateBlendState1(const D3D11_BLEND_DESC1* pBlendStateDesc,
                                              ID3D11BlendState1** ppBlendState) override;
  HRESULT STDMETHODCALLTYPE CreateRasterizerState1(const D3D11_RASTERIZER_DESC1* pRasterizerDesc,
                                                   ID3D11RasterizerState1** ppRasterizerState) override;
  HRESULT STDMETHODCALLTYPE CreateDeviceContextState(UINT Flags, const D3D_FEATURE_LEVEL* pFeatureLevels,
                                                     UINT FeatureLevels, UINT SDKVersion, REFIID EmulatedInterface,
                                                     D3D_FEATURE_LEVEL* pChosenFeatureLevel,
                                                     ID3DDeviceContextState** ppContextState) override;
  // Refuses every handle with E_INVALIDARG after clearing the output pointer.
  HRESULT STDMETHODCALLTYPE OpenSharedResource1(HANDLE hResource, REFIID returnedInterface, void** ppResource) override;
  HRESULT STDMETHODCALLTYPE OpenSharedResourceByName(LPCWSTR lpName, DWORD dwDesiredAccess, REFIID returnedInterface,
                                                     void** ppResource) override;

  // ID3D11Device2
  void STDMETHODCALLTYPE GetImmediateContext2(ID3D11DeviceContext2** ppImmediateContext) override;
  HRESULT STDMETHODCALLTYPE CreateDeferredContext2(UINT ContextFlags, ID3D11DeviceContext2** ppDeferredContext) override;
  void STDMETHODCALLTYPE GetResourceTiling(ID3D11Resource* pTiledResource, UINT* pNumTilesForEntireResource,
                                           D3D11_PACKED_MIP_DESC* pPackedMipDesc,
                                           D3D11_TILE_SHAPE* pStandardTileShapeForNonPackedMips,
                                           UINT* pNumSubresourceTilings, UINT FirstSubresourceTilingToGet,
                                           D3D11_SUBRESOURCE_TILING* pSubresourceTilingsForNonPackedMips) override;
  HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels1(DXGI_FORMAT Format, UINT SampleCount, UINT Flags,
                                                           UINT* pNumQualityLevels) override;

  // ID3D11Device3
  HRESULT STDMETHODCALLTYPE CreateTexture2D1(const D3D11_TEXTURE2D_DESC1* pDesc1,
                                             const D3D11_SUBRESOURCE_DATA* pInitialData,
                                             ID3D11Texture2D1** ppTexture2D) override;
  HRESULT STDMETHODCALLTYPE CreateTexture3D1(const D3D11_TEXTURE3D_DESC1* pDesc1,
                                             const D3D11_SUBRESOURCE_DATA* pInitialData,
                                             ID3D11Texture3D1** ppTexture3D) override;
  HRESULT STDMETHODCALLTYPE CreateRasterizerState2(const D3D11_RASTERIZER_DESC2* pRasterizerDesc,
                                                   ID3D11RasterizerState2** ppRasterizerState) override;
  HRESULT STDMETHODCALLTYPE CreateShaderResourceView1(ID3D11Resource* pResource,
                                                      const D3D11_SHADER_RESOURCE_VIEW_DESC1* pDesc1,
                                                      ID3D11ShaderResourceView1** ppSRView1) override;
  HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView1(ID3D11Resource* pResource,
                                                       const D3D11_UNORDERED_ACCESS_VIEW_DESC1* pDesc1,
                                                       ID3D11UnorderedAccessView1** ppUAView1) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTargetView1(ID3D11Resource* pResource,
                                                    const D3D11_RENDER_TARGET_VIEW_DESC1* pDesc1,
                                                    ID3D11RenderTargetView1** ppRTView1) override;
  HRESULT STDMETHODCALLTYPE CreateQuery1(const D3D11_QUERY_DESC1* pQueryDesc1, ID3D11Query1** ppQuery1) override;
  void STDMETHODCALLTYPE GetImmediateContext3(ID3D11DeviceContext3** ppImmediateContext) override;
  HRESULT STDMETHODCALLTYPE CreateDeferredContext3(UINT ContextFlags, ID3D11DeviceContext3** ppDeferredContext) override;
  void STDMETHODCALLTYPE WriteToSubresource(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox,
                                            const void* pSrcData, UINT SrcRowPitch, UINT SrcDepthPitch) override;
  void STDMETHODCALLTYPE ReadFromSubresource(void* pDstData, UINT DstRowPitch, UINT DstDepthPitch,
                                             ID3D11Resource* pSrcResource, UINT SrcSubresource,
                                             const D3D11_BOX* pSrcBox) override;

  // ID3D11Device4
  HRESULT STDMETHODCALLTYPE RegisterDeviceRemovedEvent(HANDLE hEvent, DWORD* pdwCookie) override;
  void STDMETHODCALLTYPE UnregisterDeviceRemoved(DWORD dwCookie) override;

  // ID3D11Device5
  HRESULT STDMETHODCALLTYPE OpenSharedFence(HANDLE hFence, REFIID ReturnedInterface, void** ppFence) override;
  // Unlike the other Create methods it has no check-only form: a null ppFence is E_POINTER. The
  // fence is delivered through QueryInterface, so an interface it does not offer makes the whole
  // call fail.
  HRESULT STDMETHODCALLTYPE CreateFence(UINT64 InitialValue, D3D11_FENCE_FLAG Flags, REFIID ReturnedInterface,
                                        void** ppFence) override;

  // IDXGIObject
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;

  // IDXGIDevice
  HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** pAdapter) override;
  HRESULT STDMETHODCALLTYPE CreateSurface(const DXGI_SURFACE_DESC* pDesc, UINT NumSurfaces, DXGI_USAGE Usage,
                                          const DXGI_SHARED_RESOURCE* pSharedResource,
                                          IDXGISurface** ppSurface) override;
  HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const* ppResources, DXGI_RESIDENCY* pResidencyStatus,
                                                   UINT NumResources) override;
  HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT Priority) override;
  HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT* pPriority) override;

  // IDXGIDevice1
  HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT MaxLatency) override;
  HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* pMaxLatency) override;

 private:
  // Private, so that nothing outside can delete a device or place one on the stack; its life ends
  // only through the counts. The destructor is not virtual, so the object has to be deleted as a
  // Device, not through an interface pointer.
  ~Device();
  // The body of OpenSharedResource. It catches every exception and turns it into an HRESULT, since
  // none may cross a COM call.
  HRESULT openShared(HANDLE hResource, REFIID riid, void** ppResource);
  // Frees the bound state when nobody can reach the context any more.
  void dropStateIfUnreachable();

  // The public count. It starts at 1 for whoever creates the device.
  std::atomic<ULONG> refs_{1};
  // Starts at 1 for the single reference that all public ones share. A device with 5 public
  // references, an unreferenced context and 2 live children thus stands at 3, not 7.
  std::atomic<ULONG> internal_{1};  // the children, the context's references and the public ones
  // Counted, so the adapter cannot go away before the device that runs on it.
  ComRef<IDXGIAdapter> adapter_;
  D3D_FEATURE_LEVEL level_;
  UINT flags_;
  // Settled once at creation, because COM requires QueryInterface to give the same answer for an
  // interface throughout an object's life.
  bool offers11_4_;
  // Atomic because device methods may be called from several threads without a lock; the same
  // holds for the frame latency.
  std::atomic<INT> gpuThreadPriority_{0};
  // 3 is the default frame latency that DXGI documents.
  std::atomic<UINT> maximumFrameLatency_{3};
  PrivateData privateData_;
  // The last device reference and the last context reference can be released on two threads at
  // once, and both may then find the context unreachable. The lock keeps them from dropping the
  // state at the same time.
  std::mutex dropMutex_;  // dropStateIfUnreachable
  // Owned by the device and not by its own count, so the same context can be handed out again
  // after its count has been 0. It is declared last and so destroyed first, while the adapter, the
  // private data and the mutex still exist.
  std::unique_ptr<Context> context_;
};

}  // namespace QuorD3D11
