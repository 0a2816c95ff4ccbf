/* Stand-in: the Direct3D 11.1 interfaces of the software device (see
 * unknwn.h). */
#ifndef QUOR_STANDIN_D3D11_1_H
#define QUOR_STANDIN_D3D11_1_H

#include <d3d11.h>

/* Named only as arguments of methods this device does not offer. */
struct D3D11_BLEND_DESC1;
/* Forward declarations are enough because the type is used here only through pointers. Code that
   includes just this header can pass such a pointer on, but cannot create a descriptor, take its
   size or read a field. */
struct D3D11_RASTERIZER_DESC1;

/* Each use of the macro forward-declares the struct, defines its IID constant and specialises
   __uuidof for both the type and a pointer to it. For this line, __uuidof(ID3D11BlendState1) and
   __uuidof(ID3D11BlendState1*) both yield IID_ID3D11BlendState1, whose Data1 is 0xcc86fabe. Keep
   the lines ahead of any __uuidof on these types. A changed digit still compiles, but
   QueryInterface would then be asked for a different interface. */
QUOR_STANDIN_UUID(ID3D11BlendState1, 0xcc86fabe, 0xda55, 0x401d, 0x85, 0xe7, 0xe3, 0xc9, 0xde, 0x28, 0x77, 0xe9)
QUOR_STANDIN_UUID(ID3D11RasterizerState1, 0x1217d7a6, 0x5039, 0x418c, 0xb0, 0x42, 0x9c, 0xbe, 0x25, 0x6a, 0xfd, 0x6e)
QUOR_STANDIN_UUID(ID3DDeviceContextState, 0x5c1e0d8a, 0x7c23, 0x48f9, 0x8c, 0x59, 0xa9, 0x29, 0x58, 0xce, 0xff, 0x11)
QUOR_STANDIN_UUID(ID3D11DeviceContext1, 0xbb2c6faa, 0xb5fb, 0x4082, 0x8e, 0x6b, 0x38, 0x8b, 0x8c, 0xfa, 0x90, 0xe1)
QUOR_STANDIN_UUID(ID3D11Device1, 0xa04bfb29, 0x08ef, 0x43d6, 0xa4, 0x9c, 0xa9, 0xbd, 0xbd, 0xcb, 0xe6, 0x86)

struct ID3D11BlendState1 : public ID3D11BlendState {
  /* Takes the first slot after those inherited from ID3D11BlendState, so code holding the base
     pointer keeps finding the older methods at their old indices. */
  virtual void STDMETHODCALLTYPE GetDesc1(D3D11_BLEND_DESC1* pDesc) = 0;
};

struct ID3D11RasterizerState1 : public ID3D11RasterizerState {
  virtual void STDMETHODCALLTYPE GetDesc1(D3D11_RASTERIZER_DESC1* pDesc) = 0;
};

/* Adds no slot of its own and serves as an opaque token: CreateDeviceContextState produces one and
   SwapDeviceContextState consumes it. The separate type and IID keep it from being mixed up with
   other device children. */
struct ID3DDeviceContextState : public ID3D11DeviceChild {};

/* Callers reach these methods by position in the vtable, so the declaration order is part of the
   binary contract. Inserting, removing or reordering a line shifts every later slot, including
   those of the contexts derived from this one. */
struct ID3D11DeviceContext1 : public ID3D11DeviceContext {
  /* The source box is half-open: left 2 and right 6 copy four texels, 2 to 5. CopyFlags is what
     this form adds to CopySubresourceRegion. */
  virtual void STDMETHODCALLTYPE CopySubresourceRegion1(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX, UINT DstY, UINT DstZ, ID3D11Resource* pSrcResource, UINT SrcSubresource, const D3D11_BOX* pSrcBox, UINT CopyFlags) = 0;
  /* pSrcData addresses the first texel of the box, not of the whole subresource. Rows are
     SrcRowPitch bytes apart, so with a pitch of 256 row 3 starts at byte 768. */
  virtual void STDMETHODCALLTYPE UpdateSubresource1(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox, const void* pSrcData, UINT SrcRowPitch, UINT SrcDepthPitch, UINT CopyFlags) = 0;
  /* After a discard the old contents are undefined, so whatever is read later has to be written
     again first. */
  virtual void STDMETHODCALLTYPE DiscardResource(ID3D11Resource* pResource) = 0;
  virtual void STDMETHODCALLTYPE DiscardView(ID3D11View* pResourceView) = 0;
  /* Offsets and counts are in shader constants of 16 bytes, not in bytes, and both go in multiples
     of 16. A first constant of 16 with a count of 32 binds bytes 256 to 767 of the buffer. The
     three arrays run in parallel, one entry per slot from StartSlot. The other five stage setters
     follow the same rules. */
  virtual void STDMETHODCALLTYPE VSSetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers, const UINT* pFirstConstant, const UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE HSSetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers, const UINT* pFirstConstant, const UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE DSSetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers, const UINT* pFirstConstant, const UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE GSSetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers, const UINT* pFirstConstant, const UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE PSSetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers, const UINT* pFirstConstant, const UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE CSSetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers, const UINT* pFirstConstant, const UINT* pNumConstants) = 0;
  /* Reports ranges in the same 16-byte units as the setters. Each buffer returned carries a
     reference that the caller must release. */
  virtual void STDMETHODCALLTYPE VSGetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers, UINT* pFirstConstant, UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE HSGetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers, UINT* pFirstConstant, UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE DSGetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers, UINT* pFirstConstant, UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE GSGetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers, UINT* pFirstConstant, UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE PSGetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers, UINT* pFirstConstant, UINT* pNumConstants) = 0;
  virtual void STDMETHODCALLTYPE CSGetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers, UINT* pFirstConstant, UINT* pNumConstants) = 0;
  /* Exchanges the whole pipeline state in one call. The previous state comes back as a reference
     owned by the caller, who can pass it in again later to restore it. */
  virtual void STDMETHODCALLTYPE SwapDeviceContextState(ID3DDeviceContextState* pState, ID3DDeviceContextState** ppPreviousState) = 0;
  virtual void STDMETHODCALLTYPE ClearView(ID3D11View* pView, const FLOAT Color[4], const D3D11_RECT* pRect, UINT NumRects) = 0;
  virtual void STDMETHODCALLTYPE DiscardView1(ID3D11View* pResourceView, const D3D11_RECT* pRects, UINT NumRects) = 0;
};

struct ID3D11Device1 : public ID3D11Device {
  /* Returns nothing because a device has its immediate context from creation. The pointer handed
     out holds a reference to release. */
  virtual void STDMETHODCALLTYPE GetImmediateContext1(ID3D11DeviceContext1** ppImmediateContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDeferredContext1(UINT ContextFlags, ID3D11DeviceContext1** ppDeferredContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateBlendState1(const D3D11_BLEND_DESC1* pBlendStateDesc, ID3D11BlendState1** ppBlendState) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRasterizerState1(const D3D11_RASTERIZER_DESC1* pRasterizerDesc, ID3D11RasterizerState1** ppRasterizerState) = 0;
  /* The feature levels are tried in array order, so the preferred one goes first; FeatureLevels is
     the number of entries. */
  virtual HRESULT STDMETHODCALLTYPE CreateDeviceContextState(UINT Flags, const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels, UINT SDKVersion, REFIID EmulatedInterface, D3D_FEATURE_LEVEL* pChosenFeatureLevel, ID3DDeviceContextState** ppContextState) = 0;
  /* Expects a handle of the kind IDXGIResource1::CreateSharedHandle makes, not one from
     IDXGIResource::GetSharedHandle. The IID must match the pointer type behind ppResource, since
     void** hides a mismatch from the compiler. */
  virtual HRESULT STDMETHODCALLTYPE OpenSharedResource1(HANDLE hResource, REFIID returnedInterface, void** ppResource) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenSharedResourceByName(LPCWSTR lpName, DWORD dwDesiredAccess, REFIID returnedInterface, void** ppResource) = 0;
};

#endif
