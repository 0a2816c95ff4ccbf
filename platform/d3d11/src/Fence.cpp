#include "Fence.h"

namespace QuorD3D11 {

HRESULT Fence::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11Fence>(riid, this, ppvObject) ||
      AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) || AnswerAs<IUnknown>(riid, this, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

void Fence::signal(UINT64 value) {
  {
    std::lock_guard lock(mutex_);
    value_ = value;
    // Setting an event never blocks or calls back, so it happens under the
    // lock, and removing the entries needs no allocation.
    for (const auto& [target, event] : waiting_) {
      if (target <= value) SetEvent(event);
    }
    std::erase_if(waiting_, [value](const auto& entry) { return entry.first <= value; });
  }
  reached_.notify_all();
}

HRESULT Fence::CreateSharedHandle(const SECURITY_ATTRIBUTES*, DWORD, LPCWSTR, HANDLE* pHandle) {
  // Fences are not shared between devices here.
  if (pHandle) *pHandle = nullptr;
  return E_NOTIMPL;
}

UINT64 Fence::GetCompletedValue() {
  std::lock_guard lock(mutex_);
  return value_;
}

HRESULT Fence::SetEventOnCompletion(UINT64 Value, HANDLE hEvent) {
  std::unique_lock lock(mutex_);
  if (hEvent == nullptr) {
    reached_.wait(lock, [&] { return value_ >= Value; });
    return S_OK;
  }
  if (value_ >= Value) {
    lock.unlock();
    return SetEvent(hEvent) ? S_OK : E_INVALIDARG;
  }
  try {
    waiting_.emplace_back(Value, hEvent);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace QuorD3D11
