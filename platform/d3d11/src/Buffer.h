// A buffer (vertex, index or constant data) in process memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "DeviceChild.h"

namespace QuorD3D11 {

class Buffer final : public DeviceChild<ID3D11Buffer> {
 public:
  static constexpr GUID kIid = PrivateIid(3);

  // `bytes` holds desc.ByteWidth bytes.
  Buffer(Device& device, const D3D11_BUFFER_DESC& desc, std::unique_ptr<std::uint8_t[]> bytes);

  const D3D11_BUFFER_DESC& desc() const { return desc_; }
  // Points straight into the memory this object owns. A map hands out the same pointer, so what
  // the application writes is seen by the next copy or draw without an upload step.
  std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return desc_.ByteWidth; }
  // A flag, not a count: Map refuses a buffer that is already mapped, and one Unmap clears it.
  bool mapped() const { return mapped_; }
  void setMapped(bool value) { mapped_ = value; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) override;
  // Kept just to be read back; the value has no effect on the buffer's memory.
  void STDMETHODCALLTYPE SetEvictionPriority(UINT EvictionPriority) override { priority_ = EvictionPriority; }
  UINT STDMETHODCALLTYPE GetEvictionPriority() override { return priority_; }
  void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* pDesc) override;

 private:
  D3D11_BUFFER_DESC desc_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  bool mapped_ = false;
  std::atomic<UINT> priority_{0};
};

}  // namespace QuorD3D11
