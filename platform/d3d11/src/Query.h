// An event query. The device works synchronously, so the work before End is
// done when End returns; what remains is the submission: like a GPU that has
// not been sent its commands, GetData with D3D11_ASYNC_GETDATA_DONOTFLUSH
// reports S_FALSE until the context has been flushed after the End (a
// GetData without that flag flushes, as on Direct3D).
#pragma once

#include <cstdint>

#include "DeviceChild.h"

namespace QuorD3D11 {

class Query final : public DeviceChild<ID3D11Query> {
 public:
  static constexpr GUID kIid = PrivateIid(12);

  Query(Device& device, const D3D11_QUERY_DESC& desc) : DeviceChild(device), desc_(desc) {}

  // End at the given flush count of the context.
  void end(std::uint64_t flushCount) {
    ended_ = true;
    endFlush_ = flushCount;
  }
  bool ended() const { return ended_; }
  bool done(std::uint64_t flushCount) const { return ended_ && flushCount > endFlush_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  UINT STDMETHODCALLTYPE GetDataSize() override { return sizeof(BOOL); }
  void STDMETHODCALLTYPE GetDesc(D3D11_QUERY_DESC* pDesc) override {
    if (pDesc) *pDesc = desc_;
  }

 private:
  D3D11_QUERY_DESC desc_;
  bool ended_ = false;
  std::uint64_t endFlush_ = 0;
};

}  // namespace QuorD3D11
