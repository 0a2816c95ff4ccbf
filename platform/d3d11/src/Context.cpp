// The immediate context as a COM object, and its synchronisation: queries,
// flushes and fences.
#include "Context.h"

#include <QuorD3D11Debug.h>

#include <cstring>

#include "Device.h"
#include "Fence.h"
#include "Query.h"
#include "Texture2D.h"

namespace QuorD3D11 {

Context::Context(Device& device) : device_(device) {}

Context::~Context() = default;

HRESULT Context::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  const bool answered =
      AnswerAs<ID3D11DeviceContext>(riid, this, ppvObject) || AnswerAs<ID3D11DeviceContext1>(riid, this, ppvObject) ||
      AnswerAs<ID3D11DeviceContext2>(riid, this, ppvObject) || AnswerAs<ID3D11DeviceContext3>(riid, this, ppvObject) ||
      (device_.offers11_4() && AnswerAs<ID3D11DeviceContext4>(riid, this, ppvObject)) ||
      AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) || AnswerAs<IUnknown>(riid, this, ppvObject);
  if (answered) return S_OK;
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Context::AddRef() {
  const ULONG now = refs_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (now == 1) device_.contextReferenced();
  return now;
}

ULONG Context::Release() {
  const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) device_.contextUnreferenced();  // may free the device and this context
  return left;
}

void Context::GetDevice(ID3D11Device** ppDevice) {
  if (ppDevice == nullptr) return;
  ID3D11Device* device = DeviceInterface(device_);
  device->AddRef();
  *ppDevice = device;
}

HRESULT Context::GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) {
  if (guid == QUOR_D3D11_DROPPED_CALLS) {
    if (pDataSize == nullptr) return E_INVALIDARG;
    const UINT64 count = dropped_;
    if (pData != nullptr) {
      if (*pDataSize < sizeof count) return DXGI_ERROR_MORE_DATA;
      std::memcpy(pData, &count, sizeof count);
    }
    *pDataSize = sizeof count;
    return S_OK;
  }
  return privateData_.Get(guid, pDataSize, pData);
}
HRESULT Context::SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) {
  if (guid == QUOR_D3D11_DROPPED_CALLS) return E_INVALIDARG;
  return privateData_.Set(guid, DataSize, pData);
}
HRESULT Context::SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) {
  if (guid == QUOR_D3D11_DROPPED_CALLS) return E_INVALIDARG;
  return privateData_.SetInterface(guid, pData);
}

D3D11_DEVICE_CONTEXT_TYPE Context::GetType() { return D3D11_DEVICE_CONTEXT_IMMEDIATE; }
UINT Context::GetContextFlags() { return 0; }

void Context::Begin(ID3D11Asynchronous*) {
  // Event queries have no Begin; no other kind exists here.
}

void Context::End(ID3D11Asynchronous* pAsync) {
  if (Query* query = Implementation<Query>(pAsync)) query->end(flushes_);
}

HRESULT Context::GetData(ID3D11Asynchronous* pAsync, void* pData, UINT DataSize, UINT GetDataFlags) {
  Query* query = Implementation<Query>(pAsync);
  if (query == nullptr) return E_INVALIDARG;
  if (GetDataFlags & ~static_cast<UINT>(D3D11_ASYNC_GETDATA_DONOTFLUSH)) return E_INVALIDARG;
  if (pData != nullptr && DataSize != sizeof(BOOL)) return E_INVALIDARG;
  if (pData == nullptr && DataSize != 0) return E_INVALIDARG;
  if (!query->ended()) return DXGI_ERROR_INVALID_CALL;
  if (!(GetDataFlags & D3D11_ASYNC_GETDATA_DONOTFLUSH) && !query->done(flushes_)) flushInternal();
  if (!query->done(flushes_)) return S_FALSE;
  if (pData != nullptr) *static_cast<BOOL*>(pData) = TRUE;
  return S_OK;
}

void Context::flushInternal() {
  ++flushes_;
  // Taken out first: a publish or a signal never comes back here, but the
  // references let go of at the end may free the textures and fences.
  std::vector<ComRef<ID3D11Texture2D>> written;
  std::vector<std::pair<ComRef<ID3D11Fence>, UINT64>> signals;
  std::swap(written, unflushed_);
  std::swap(signals, signals_);
  for (const auto& texture : written) Implementation<Texture2D>(texture.get())->publish();
  for (const auto& [fence, value] : signals) Implementation<Fence>(fence.get())->signal(value);
}

std::uint8_t* Context::writeTexture(Texture2D& texture, UINT index, bool whole) {
  bool record = false;
  std::uint8_t* data = texture.writeData(index, whole, &record);
  if (record) {
    try {
      unflushed_.emplace_back(static_cast<ID3D11Texture2D*>(static_cast<TextureD3DFace*>(&texture)));
    } catch (...) {
      texture.publish();  // no room to remember it: visible at once instead
    }
  }
  return data;
}

bool Context::ownChild(ID3D11DeviceChild* child) {
  if (child == nullptr) return true;
  ID3D11Device* owner = nullptr;
  child->GetDevice(&owner);
  const bool own = owner == DeviceInterface(device_);
  if (owner) owner->Release();
  if (!own) ++dropped_;
  return own;
}

void Context::Flush() { flushInternal(); }

void Context::Flush1(D3D11_CONTEXT_TYPE, HANDLE hEvent) {
  flushInternal();
  if (hEvent != nullptr) SetEvent(hEvent);  // all work is done when the flush returns
}

// The fence takes its value when the signal is submitted: at the next flush,
// so a wait for it without one never ends, as on Direct3D.
HRESULT Context::Signal(ID3D11Fence* pFence, UINT64 Value) {
  Fence* fence = Implementation<Fence>(pFence);
  if (fence == nullptr) return E_INVALIDARG;
  try {
    signals_.emplace_back(ComRef<ID3D11Fence>(pFence), Value);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// A wait of the device's queue for a value. No queued work exists to hold
// back, so there is nothing to do; later work runs when it is submitted.
HRESULT Context::Wait(ID3D11Fence* pFence, UINT64) {
  return Implementation<Fence>(pFence) == nullptr ? E_INVALIDARG : S_OK;
}

}  // namespace QuorD3D11
