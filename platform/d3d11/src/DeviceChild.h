// The common part of every object a device creates: its reference count,
// GetDevice, private data and the internal reference it holds on the device.
// A child keeps its device alive (as on Direct3D 11) without adding to the
// count that the device's own Release reports.
#pragma once

#include <atomic>

#include "Interfaces.h"
#include "PrivateData.h"

namespace QuorD3D11 {

class Device;

// The device-side hooks a child needs (implemented in Device.cpp), so that this
// header does not need the whole device.
void AcquireDevice(Device& device);
void ReleaseDevice(Device& device);
ID3D11Device* DeviceInterface(Device& device);

class ChildCore {
 public:
  explicit ChildCore(Device& device) : device_(device) { AcquireDevice(device_); }
  ~ChildCore() { ReleaseDevice(device_); }
  ChildCore(const ChildCore&) = delete;
  ChildCore& operator=(const ChildCore&) = delete;

  Device& device() const { return device_; }
  ULONG addRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // The count after the release; the caller deletes the object at 0.
  ULONG release() { return refs_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  void getDevice(ID3D11Device** out) {
    if (out == nullptr) return;
    ID3D11Device* device = DeviceInterface(device_);
    device->AddRef();
    *out = device;
  }
  PrivateData& privateData() { return privateData_; }

 private:
  Device& device_;
  std::atomic<ULONG> refs_{1};
  PrivateData privateData_;
};

// A device child with one interface chain `Face` (ID3D11View, ID3D11Query,
// ...). The final class answers QueryInterface and frees itself.
template <typename Face>
class DeviceChild : public Face {
 public:
  explicit DeviceChild(Device& device) : core_(device) {}
  virtual ~DeviceChild() = default;

  ULONG STDMETHODCALLTYPE AddRef() override { return core_.addRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = core_.release();
    if (left == 0) delete this;
    return left;
  }
  void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) override { core_.getDevice(ppDevice); }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) override {
    return core_.privateData().Get(guid, pDataSize, pData);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) override {
    return core_.privateData().Set(guid, DataSize, pData);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) override {
    return core_.privateData().SetInterface(guid, pData);
  }

  Device& device() const { return core_.device(); }

 private:
  ChildCore core_;
};

}  // namespace QuorD3D11
