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
  std::vector<HANDLE> due;
  {
    std::lock_guard lock(mutex_);
    value_ = value;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->first <= value) {
        due.push_back(it->second);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
  }
  reached_.notify_all();
  for (HANDLE event : due) SetEvent(event);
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
