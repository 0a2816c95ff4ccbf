/* Stand-in: the Direct3D 11.3 interfaces of the software device (see
 * unknwn.h), among them the fence and the context that signals it. */
#ifndef QUOR_STANDIN_D3D11_3_H
#define QUOR_STANDIN_D3D11_3_H

#include <d3d11_2.h>

/* Extends the 11.2 interfaces with fences, typed flushes and direct subresource access, as
   abstract classes whose vtable order callers depend on. A fence is a 64-bit counter:
   ID3D11DeviceContext4 queues signals and waits on it, while the CPU polls the value or asks for
   an event. The context type below selects the kind of work Flush1 addresses. */
typedef enum D3D11_CONTEXT_TYPE {
  D3D11_CONTEXT_TYPE_ALL = 0,
  D3D11_CONTEXT_TYPE_3D = 1,
  D3D11_CONTEXT_TYPE_COMPUTE = 2,
  D3D11_CONTEXT_TYPE_COPY = 3,
  D3D11_CONTEXT_TYPE_VIDEO = 4
} D3D11_CONTEXT_TYPE;

/* Each value is a separate bit, so SHARED with SHARED_CROSS_ADAPTER is 0x6. The OR of two
   enumerators is an int in C++ and needs a cast back before it fits a D3D11_FENCE_FLAG parameter. */
typedef enum D3D11_FENCE_FLAG {
  D3D11_FENCE_FLAG_NONE = 0x1,
  D3D11_FENCE_FLAG_SHARED = 0x2,
  D3D11_FENCE_FLAG_SHARED_CROSS_ADAPTER = 0x4,
  D3D11_FENCE_FLAG_NON_MONITORED = 0x8
} D3D11_FENCE_FLAG;

/* Named only as arguments of methods this device does not offer. */
struct D3D11_TEXTURE2D_DESC1;
struct D3D11_TEXTURE3D_DESC1;
struct D3D11_RASTERIZER_DESC2;
struct D3D11_SHADER_RESOURCE_VIEW_DESC1;
struct D3D11_UNORDERED_ACCESS_VIEW_DESC1;
struct D3D11_RENDER_TARGET_VIEW_DESC1;
struct D3D11_QUERY_DESC1;
/* With only the name known, the compiler sees no base class: an ID3D11Texture2D1* neither converts
   to ID3D11Texture2D* nor lets Release be called through it. */
struct ID3D11Texture2D1;
struct ID3D11Texture3D1;
struct ID3D11RasterizerState2;
struct ID3D11ShaderResourceView1;
struct ID3D11UnorderedAccessView1;
struct ID3D11RenderTargetView1;
struct ID3D11Query1;

/* The order of these lines is free, but each must precede uses of its __uuidof. They
   forward-declare the fence, which the context methods take by pointer. */
QUOR_STANDIN_UUID(ID3D11DeviceContext3, 0xb4e3c01d, 0xe79e, 0x4637, 0x91, 0xb2, 0x51, 0x0e, 0x9f, 0x4c, 0x9b, 0x8f)
QUOR_STANDIN_UUID(ID3D11Fence, 0xaffde9d1, 0x1df7, 0x4bb7, 0x8a, 0x34, 0x0f, 0x46, 0x25, 0x1d, 0xab, 0x80)
QUOR_STANDIN_UUID(ID3D11DeviceContext4, 0x917600da, 0xf58c, 0x4c33, 0x98, 0xd8, 0x3e, 0x15, 0xb3, 0x90, 0xfa, 0x24)
QUOR_STANDIN_UUID(ID3D11Device3, 0xa05c8c37, 0xd2c6, 0x4732, 0xb3, 0xa0, 0x9c, 0xe0, 0xb0, 0xdc, 0x9a, 0xe6)

struct ID3D11DeviceContext3 : public ID3D11DeviceContext2 {
  /* The event, if one is given, is set when the flushed work has finished, not when the call
     returns. */
  virtual void STDMETHODCALLTYPE Flush1(D3D11_CONTEXT_TYPE ContextType, HANDLE hEvent) = 0;
  virtual void STDMETHODCALLTYPE SetHardwareProtectionState(BOOL HwProtectionEnable) = 0;
  virtual void STDMETHODCALLTYPE GetHardwareProtectionState(BOOL* pHwProtectionEnable) = 0;
};

/* Values are meant to grow. A waiter compares with "at least", so a fence that jumps from 3 to 9
   also satisfies a wait for 5. */
struct ID3D11Fence : public ID3D11DeviceChild {
  virtual HRESULT STDMETHODCALLTYPE CreateSharedHandle(const SECURITY_ATTRIBUTES* pAttributes, DWORD dwAccess, LPCWSTR lpName, HANDLE* pHandle) = 0;
  /* A snapshot that may be out of date as soon as it returns; it can prove that work is finished,
     but not that it is still running. */
  virtual UINT64 STDMETHODCALLTYPE GetCompletedValue() = 0;
  /* If the fence has already reached Value, the event is set at once, so there is no need to check
     GetCompletedValue first. */
  virtual HRESULT STDMETHODCALLTYPE SetEventOnCompletion(UINT64 Value, HANDLE hEvent) = 0;
};

struct ID3D11DeviceContext4 : public ID3D11DeviceContext3 {
  /* Queued behind the work already submitted on the context. With the fence at 7, Signal(fence, 8)
     can return while GetCompletedValue still gives 7; it becomes 8 once that earlier work is done. */
  virtual HRESULT STDMETHODCALLTYPE Signal(ID3D11Fence* pFence, UINT64 Value) = 0;
  /* Holds back later work on this context until the fence reaches Value. A value that nobody
     signals leaves that work pending. */
  virtual HRESULT STDMETHODCALLTYPE Wait(ID3D11Fence* pFence, UINT64 Value) = 0;
};

struct ID3D11Device3 : public ID3D11Device2 {
  virtual HRESULT STDMETHODCALLTYPE CreateTexture2D1(const D3D11_TEXTURE2D_DESC1* pDesc1, const D3D11_SUBRESOURCE_DATA* pInitialData, ID3D11Texture2D1** ppTexture2D) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateTexture3D1(const D3D11_TEXTURE3D_DESC1* pDesc1, const D3D11_SUBRESOURCE_DATA* pInitialData, ID3D11Texture3D1** ppTexture3D) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRasterizerState2(const D3D11_RASTERIZER_DESC2* pRasterizerDesc, ID3D11RasterizerState2** ppRasterizerState) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateShaderResourceView1(ID3D11Resource* pResource, const D3D11_SHADER_RESOURCE_VIEW_DESC1* pDesc1, ID3D11ShaderResourceView1** ppSRView1) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView1(ID3D11Resource* pResource, const D3D11_UNORDERED_ACCESS_VIEW_DESC1* pDesc1, ID3D11UnorderedAccessView1** ppUAView1) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRenderTargetView1(ID3D11Resource* pResource, const D3D11_RENDER_TARGET_VIEW_DESC1* pDesc1, ID3D11RenderTargetView1** ppRTView1) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateQuery1(const D3D11_QUERY_DESC1* pQueryDesc1, ID3D11Query1** ppQuery1) = 0;
  virtual void STDMETHODCALLTYPE GetImmediateContext3(ID3D11DeviceContext3** ppImmediateContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDeferredContext3(UINT ContextFlags, ID3D11DeviceContext3** ppDeferredContext) = 0;
  /* Copies straight from CPU memory into the subresource, with pitches that describe the source.
     The caller must keep the GPU from using the same texels meanwhile. */
  virtual void STDMETHODCALLTYPE WriteToSubresource(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox, const void* pSrcData, UINT SrcRowPitch, UINT SrcDepthPitch) = 0;
  /* The destination comes first here, and the pitches describe that destination rather than the
     resource. */
  virtual void STDMETHODCALLTYPE ReadFromSubresource(void* pDstData, UINT DstRowPitch, UINT DstDepthPitch, ID3D11Resource* pSrcResource, UINT SrcSubresource, const D3D11_BOX* pSrcBox) = 0;
};

#endif
