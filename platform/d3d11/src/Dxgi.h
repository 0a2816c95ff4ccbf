// The DXGI factory and the one adapter it enumerates: the software device's
// adapter, LUID {LowPart 0x51570001, HighPart 0} unless the environment
// variable QUOR_D3D11_ADAPTER_LUID=HIGH:LOW (decimal or 0x-hex) gives another.
#pragma once

#include <atomic>

#include "ComRef.h"
#include "Interfaces.h"
#include "PrivateData.h"

namespace QuorD3D11 {

// The adapter LUID from the environment (read at every call).
LUID AdapterLuid();

// A COM object counted by refs_: create it with new and drop it with Release. It keeps no list of
// adapters, so nothing needs updating when one goes away, and no reference cycle arises with the
// adapters that refer to it.
class Factory final : public IDXGIFactory1 {
 public:
  // The number must stay unique among the implementation classes (Adapter uses 21, Fence 13),
  // since this id tells them apart.
  static constexpr GUID kIid = PrivateIid(20);
  Factory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
  HRESULT STDMETHODCALLTYPE EnumAdapters(UINT Adapter, IDXGIAdapter** ppAdapter) override;
  HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND WindowHandle, UINT Flags) override;
  HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* pWindowHandle) override;
  HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* pDevice, DXGI_SWAP_CHAIN_DESC* pDesc,
                                            IDXGISwapChain** ppSwapChain) override;
  HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE Module, IDXGIAdapter** ppAdapter) override;
  HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT Adapter, IDXGIAdapter1** ppAdapter) override;
  // The enumeration never changes, being one adapter at index 0, so a factory cannot become out of
  // date.
  BOOL STDMETHODCALLTYPE IsCurrent() override { return TRUE; }

 private:
  // Private, so that outside code can neither delete the object nor place it on the stack; Release
  // is the way out.
  ~Factory() = default;
  // Starts at 1, the creator's reference. Code that only needs the object briefly must still
  // release that one.
  std::atomic<ULONG> refs_{1};
  // Atomic, so setting and reading the association from different threads is not a data race. The
  // window itself is not owned.
  std::atomic<HWND> window_{nullptr};
  PrivateData privateData_;
};

class Adapter final : public IDXGIAdapter1 {
 public:
  static constexpr GUID kIid = PrivateIid(21);
  // A new adapter of `factory` (a reference is taken), with the LUID of now.
  explicit Adapter(Factory& factory);

  const LUID& luid() const { return luid_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
  HRESULT STDMETHODCALLTYPE EnumOutputs(UINT Output, IDXGIOutput** ppOutput) override;
  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID InterfaceName, LARGE_INTEGER* pUMDVersion) override;
  HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* pDesc) override;

 private:
  ~Adapter() = default;
  std::atomic<ULONG> refs_{1};
  // Keeps the factory alive while the adapter exists; CreateDevice relies on it when it releases
  // its own factory reference straight after making the adapter.
  ComRef<IDXGIFactory1> factory_;
  // A snapshot: later changes to the environment variable affect new adapters, not this one.
  LUID luid_;
  PrivateData privateData_;
};

}  // namespace QuorD3D11
