// The private data that applications attach to device objects by GUID
// (SetPrivateData, SetPrivateDataInterface, GetPrivateData), with the
// semantics both Direct3D 11 and DXGI give them.
#pragma once

#include <unknwn.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "ComRef.h"

namespace QuorD3D11 {

class PrivateData {
 public:
  PrivateData() = default;
  PrivateData(const PrivateData&) = delete;
  PrivateData& operator=(const PrivateData&) = delete;

  HRESULT Set(REFGUID guid, UINT size, const void* data);
  HRESULT SetInterface(REFGUID guid, const IUnknown* object);
  HRESULT Get(REFGUID guid, UINT* size, void* data);

 private:
  struct Entry {
    GUID guid;
    std::vector<std::uint8_t> bytes;
    ComRef<IUnknown> object;  // set for an interface entry; bytes hold the pointer
  };
  std::vector<Entry>::iterator find(REFGUID guid);

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace QuorD3D11
