// A 2D texture (ID3D11Texture2D) and its DXGI side (IDXGIResource1) on one
// object. A texture created with D3D11_RESOURCE_MISC_SHARED, or opened from a
// shared handle, keeps its texels in a SharedSurface.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "DeviceChild.h"
#include "SharedSurface.h"
#include "TextureStorage.h"

namespace QuorD3D11 {

// Direct3D and DXGI give SetEvictionPriority different result types, so each
// side gets its own final method and both forward to one pair of hooks.
struct TextureD3DFace : public ID3D11Texture2D {
  void STDMETHODCALLTYPE SetEvictionPriority(UINT EvictionPriority) final { setPriority(EvictionPriority); }
  UINT STDMETHODCALLTYPE GetEvictionPriority() final { return priority(); }
  virtual void setPriority(UINT value) = 0;
  virtual UINT priority() = 0;
};

struct TextureDxgiFace : public IDXGIResource1 {
  HRESULT STDMETHODCALLTYPE SetEvictionPriority(UINT EvictionPriority) final {
    setPriority(EvictionPriority);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEvictionPriority(UINT* pEvictionPriority) final {
    if (pEvictionPriority == nullptr) return E_INVALIDARG;
    *pEvictionPriority = priority();
    return S_OK;
  }
  virtual void setPriority(UINT value) = 0;
  virtual UINT priority() = 0;
};

class Texture2D final : public TextureD3DFace, public TextureDxgiFace {
 public:
  static constexpr GUID kIid = PrivateIid(2);

  Texture2D(Device& device, const D3D11_TEXTURE2D_DESC& desc, std::unique_ptr<TextureStorage> storage);

  const D3D11_TEXTURE2D_DESC& desc() const { return desc_; }
  TextureStorage& storage() const { return *storage_; }
  // What the context reads and writes. Other devices see a shared
  // texture's front buffer; this object's writes since the last flush go to
  // the back buffer, which it reads until its context's Flush publishes it
  // as the front, as a legacy shared texture without a keyed mutex behaves.
  std::uint8_t* readData(UINT index) const {
    return staged_ ? storage_->surface()->rows(back_) : storage_->data(index);
  }
  // Where a write goes: a shared texture's back buffer, into which the
  // first write after a flush copies the front unless the buffer is already
  // current or that write replaces the whole subresource (`whole`). Returns
  // in *record whether the texture has just become one the context must
  // flush: a shared texture's first write, or a staging texture's first copy
  // into it, which a map with D3D11_MAP_FLAG_DO_NOT_WAIT finds still drawing
  // until then.
  std::uint8_t* writeData(UINT index, bool whole, bool* record);
  bool unflushed() const { return awaitingFlush_; }
  // The context's flush: a shared texture's back buffer becomes the front.
  void publish();

  // Map state, per subresource (used by the context only).
  bool mapped(UINT subresource) const { return mapped_[subresource]; }
  void setMapped(UINT subresource, bool value) { mapped_[subresource] = value; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // ID3D11DeviceChild
  void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) override;
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) override;

  // ID3D11Resource, ID3D11Texture2D
  void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* pDesc) override;

  // IDXGIObject, IDXGIDeviceSubObject
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
  HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** ppDevice) override;

  // IDXGIResource, IDXGIResource1
  HRESULT STDMETHODCALLTYPE GetSharedHandle(HANDLE* pSharedHandle) override;
  HRESULT STDMETHODCALLTYPE GetUsage(DXGI_USAGE* pUsage) override;
  HRESULT STDMETHODCALLTYPE CreateSubresourceSurface(UINT index, IDXGISurface2** ppSurface) override;
  HRESULT STDMETHODCALLTYPE CreateSharedHandle(const SECURITY_ATTRIBUTES* pAttributes, DWORD dwAccess, LPCWSTR lpName,
                                               HANDLE* pHandle) override;

  Device& owner() const { return core_.device(); }

  void setPriority(UINT value) override { priority_ = value; }
  UINT priority() override { return priority_; }

 private:
  ~Texture2D() = default;

  ChildCore core_;
  D3D11_TEXTURE2D_DESC desc_;
  std::unique_ptr<TextureStorage> storage_;
  std::vector<bool> mapped_;
  // A shared texture has unflushed writes in buffer back_.
  bool staged_ = false;
  std::uint32_t back_ = 1;
  bool awaitingFlush_ = false;
  std::atomic<UINT> priority_{0};
};

}  // namespace QuorD3D11
