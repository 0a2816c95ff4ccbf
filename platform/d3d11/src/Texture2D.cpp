#include "Texture2D.h"

#include <cstring>

#include "Device.h"
#include "SharedSurface.h"

namespace QuorD3D11 {

Texture2D::Texture2D(Device& device, const D3D11_TEXTURE2D_DESC& desc, std::unique_ptr<TextureStorage> storage)
    : core_(device), desc_(desc), storage_(std::move(storage)), mapped_(storage_->count(), false) {}

std::uint8_t* Texture2D::writeData(UINT index, bool whole, bool* record) {
  const bool shared = storage_->sharedHandle() != 0;
  *record = !awaitingFlush_ && (shared || desc_.Usage == D3D11_USAGE_STAGING);
  awaitingFlush_ = awaitingFlush_ || *record;
  if (!shared) return storage_->data(index);
  if (!staged_) {
    const Subresource& last = storage_->subresource(storage_->count() - 1);
    const std::size_t bytes = last.offset + last.size();
    try {
      unflushed_.resize(bytes);  // allocated once, kept for the next frames
      // A shared texture has one subresource: a whole write leaves nothing
      // of the rows to carry over.
      const bool current = copyCurrent_ && storage_->surface()->publishes().load() == publishedAs_;
      if (!current && (!whole || storage_->count() != 1)) std::memcpy(unflushed_.data(), storage_->data(0), bytes);
      staged_ = true;
    } catch (...) {
      // Without memory for the copy the write lands in the rows at once:
      // early, but never lost.
      return storage_->data(index);
    }
  }
  return unflushed_.data() + storage_->subresource(index).offset;
}

void Texture2D::publish() {
  if (staged_) {
    std::memcpy(storage_->data(0), unflushed_.data(), unflushed_.size());
    publishedAs_ = storage_->surface()->publishes().fetch_add(1) + 1;
    copyCurrent_ = true;
  }
  staged_ = false;
  awaitingFlush_ = false;
}

HRESULT Texture2D::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  auto* d3d = static_cast<TextureD3DFace*>(this);
  auto* dxgi = static_cast<TextureDxgiFace*>(this);
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11Texture2D>(riid, d3d, ppvObject) ||
      AnswerAs<ID3D11Resource>(riid, d3d, ppvObject) || AnswerAs<ID3D11DeviceChild>(riid, d3d, ppvObject) ||
      AnswerAs<IUnknown>(riid, static_cast<ID3D11Texture2D*>(d3d), ppvObject) ||
      AnswerAs<IDXGIResource1>(riid, dxgi, ppvObject) || AnswerAs<IDXGIResource>(riid, dxgi, ppvObject) ||
      AnswerAs<IDXGIDeviceSubObject>(riid, dxgi, ppvObject) || AnswerAs<IDXGIObject>(riid, dxgi, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Texture2D::AddRef() { return core_.addRef(); }

ULONG Texture2D::Release() {
  const ULONG left = core_.release();
  if (left == 0) delete this;
  return left;
}

void Texture2D::GetDevice(ID3D11Device** ppDevice) { core_.getDevice(ppDevice); }

HRESULT Texture2D::GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) {
  return core_.privateData().Get(guid, pDataSize, pData);
}

HRESULT Texture2D::SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) {
  return core_.privateData().Set(guid, DataSize, pData);
}

HRESULT Texture2D::SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) {
  return core_.privateData().SetInterface(guid, pData);
}

void Texture2D::GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) {
  if (pResourceDimension) *pResourceDimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
}

void Texture2D::GetDesc(D3D11_TEXTURE2D_DESC* pDesc) {
  if (pDesc) *pDesc = desc_;
}

HRESULT Texture2D::GetParent(REFIID riid, void** ppParent) { return GetDevice(riid, ppParent); }

HRESULT Texture2D::GetDevice(REFIID riid, void** ppDevice) {
  if (ppDevice == nullptr) return E_INVALIDARG;
  return DeviceInterface(core_.device())->QueryInterface(riid, ppDevice);
}

HRESULT Texture2D::GetSharedHandle(HANDLE* pSharedHandle) {
  if (pSharedHandle == nullptr) return E_INVALIDARG;
  const std::uint32_t handle = storage_->sharedHandle();
  if (handle == 0) {
    *pSharedHandle = nullptr;
    return E_INVALIDARG;  // not a shared texture
  }
  *pSharedHandle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
  return S_OK;
}

HRESULT Texture2D::GetUsage(DXGI_USAGE* pUsage) {
  if (pUsage == nullptr) return E_INVALIDARG;
  DXGI_USAGE usage = 0;
  if (desc_.BindFlags & D3D11_BIND_SHADER_RESOURCE) usage |= DXGI_USAGE_SHADER_INPUT;
  if (desc_.BindFlags & D3D11_BIND_RENDER_TARGET) usage |= DXGI_USAGE_RENDER_TARGET_OUTPUT;
  if (desc_.MiscFlags & D3D11_RESOURCE_MISC_SHARED) usage |= DXGI_USAGE_SHARED;
  *pUsage = usage;
  return S_OK;
}

HRESULT Texture2D::CreateSubresourceSurface(UINT, IDXGISurface2** ppSurface) {
  if (ppSurface) *ppSurface = nullptr;
  return E_NOTIMPL;
}

HRESULT Texture2D::CreateSharedHandle(const SECURITY_ATTRIBUTES*, DWORD, LPCWSTR, HANDLE* pHandle) {
  // Only legacy shared handles exist here (GetSharedHandle).
  if (pHandle) *pHandle = nullptr;
  return E_NOTIMPL;
}

}  // namespace QuorD3D11
