/*
 * Walks the DXGI adapters in index order until one carries the wanted LUID; a failure on the way
 * becomes a log line and an empty pointer.
 */
#include "render/d3d11/AdapterLookup.h"

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "render/d3d11/HResultCheck.h"

namespace Quor {

ComPtr<IDXGIAdapter> FindAdapter(AdapterId id) noexcept {
  try {
    ComPtr<IDXGIFactory1> factory;
    CheckHResult(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.put())),
                 "CreateDXGIFactory1");
    for (UINT index = 0;; ++index) {
      ComPtr<IDXGIAdapter> adapter;
      const HRESULT hr = factory->EnumAdapters(index, adapter.put());
      // This code is the normal end of the list and the loop's only bound, so it is tested before
      // CheckHResult, which would treat it as an error.
      if (hr == DXGI_ERROR_NOT_FOUND) {
        LogStream(LogLevel::Warning, "Adapter not found: ") << ToString(id);
        return nullptr;
      }
      CheckHResult(hr, "EnumAdapters");
      DXGI_ADAPTER_DESC desc{};
      CheckHResult(adapter->GetDesc(&desc), "adapter GetDesc");
      // A LUID is one 64-bit value in two parts; comparing only one part could pick the wrong
      // adapter.
      if (desc.AdapterLuid.LowPart == id.LowPart && desc.AdapterLuid.HighPart == id.HighPart) return adapter;
    }
  } catch (...) {
    LogStream(LogLevel::Error, "Failed to get adapter ") << ToString(id) << ": " << CurrentExceptionText();
    return nullptr;
  }
}

}  // namespace Quor
