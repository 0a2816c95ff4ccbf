#include "Texture2D.h"

#include <unistd.h>

#include <cstring>

#include "Device.h"
#include "SharedSurface.h"
#include "raster/WorkerPool.h"

namespace QuorD3D11 {
namespace {

// Copies one buffer of a shared surface into the other. An eye's buffer is
// several megabytes, more than one core moves in the time of the draw that
// follows, so large copies are shared out in bands among the rasteriser's
// threads, as its draws are.
void SharedCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
  constexpr std::size_t kBand = std::size_t{1} << 19;
  const std::size_t bands = bytes / kBand;
  if (bands < 2) {
    std::memcpy(to, from, bytes);
    return;
  }
  const auto task = [&](std::uint32_t band) {
    const std::size_t first = band * kBand;
    const std::size_t last = band + 1 == bands ? bytes : first + kBand;
    std::memcpy(to + first, from + first, last - first);
  };
  try {
    Raster::WorkerPool::Instance().Run(static_cast<std::uint32_t>(bands), task);
  } catch (...) {
    std::memcpy(to, from, bytes);  // no memory to hand the job out: one core does it
  }
}

}  // namespace

Texture2D::Texture2D(Device& device, const D3D11_TEXTURE2D_DESC& desc, std::unique_ptr<TextureStorage> storage)
    : core_(device), desc_(desc), storage_(std::move(storage)), mapped_(storage_->count(), false) {}

std::uint8_t* Texture2D::writeData(UINT index, bool whole, bool* record) {
  SharedSurface* surface = storage_->surface();
  *record = !awaitingFlush_ && (surface != nullptr || desc_.Usage == D3D11_USAGE_STAGING);
  awaitingFlush_ = awaitingFlush_ || *record;
  if (surface == nullptr) return storage_->data(index);
  if (!staged_) {
    const std::uint32_t front = surface->frontIndex();
    back_ = front ^ 1;
    // The back holds the rows from before the last publish, unless another
    // writer of this surface in this process already brought it up to date
    // and has not flushed yet. (One of another process, perhaps killed half
    // way, leaves nothing to join.)
    const std::uint32_t published = surface->publishes().load(std::memory_order_acquire);
    const auto pid = static_cast<std::uint32_t>(::getpid());
    const bool joined = surface->backSince().load(std::memory_order_acquire) == published &&
                        surface->backWriter().load(std::memory_order_relaxed) == pid;
    if (!whole && !joined) SharedCopy(surface->rows(back_), surface->rows(front), storage_->subresource(0).size());
    surface->backWriter().store(pid, std::memory_order_relaxed);
    surface->backSince().store(published, std::memory_order_release);
    staged_ = true;
  }
  return surface->rows(back_);
}

void Texture2D::publish() {
  if (staged_) {
    SharedSurface* surface = storage_->surface();
    surface->front().store(back_, std::memory_order_release);
    surface->publishes().fetch_add(1, std::memory_order_acq_rel);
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
