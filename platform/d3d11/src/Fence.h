// An ID3D11Fence. Work is synchronous, so a value signalled from the context
// is complete at once; SetEventOnCompletion sets its Win32 event (an event of
// the Win32 stand-in) as soon as the fence reaches the value, immediately if
// it already has. With a null event it blocks until then, as Direct3D does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "DeviceChild.h"

namespace QuorD3D11 {

class Fence final : public DeviceChild<ID3D11Fence> {
 public:
  static constexpr GUID kIid = PrivateIid(13);

  Fence(Device& device, UINT64 initialValue) : DeviceChild(device), value_(initialValue) {}

  // The context's Signal: the fence now holds `value`.
  void signal(UINT64 value);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  HRESULT STDMETHODCALLTYPE CreateSharedHandle(const SECURITY_ATTRIBUTES* pAttributes, DWORD dwAccess, LPCWSTR lpName,
                                               HANDLE* pHandle) override;
  UINT64 STDMETHODCALLTYPE GetCompletedValue() override;
  HRESULT STDMETHODCALLTYPE SetEventOnCompletion(UINT64 Value, HANDLE hEvent) override;

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  UINT64 value_;
  std::vector<std::pair<UINT64, HANDLE>> waiting_;  // events to set at a value
};

}  // namespace QuorD3D11
