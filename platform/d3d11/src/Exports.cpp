// The library's only exports: device and factory creation.
#include <new>

#include "Context.h"
#include "Device.h"
#include "Dxgi.h"

namespace QuorD3D11 {
namespace {

// Wider than Offered: 12_0 and 12_1 are valid requests that get skipped, while a value outside
// this list makes the whole call invalid. It takes the raw integer because a caller may pass a
// number that is no enumerator.
bool KnownLevel(std::uint32_t level) {
  switch (level) {
    case D3D_FEATURE_LEVEL_9_1:
    case D3D_FEATURE_LEVEL_9_2:
    case D3D_FEATURE_LEVEL_9_3:
    case D3D_FEATURE_LEVEL_10_0:
    case D3D_FEATURE_LEVEL_10_1:
    case D3D_FEATURE_LEVEL_11_0:
    case D3D_FEATURE_LEVEL_11_1:
    case D3D_FEATURE_LEVEL_12_0:
    case D3D_FEATURE_LEVEL_12_1:
      return true;
  }
  return false;
}

// A plain range is enough since CreateDevice has already refused unknown values that fall between
// the levels.
bool Offered(std::uint32_t level) { return level >= D3D_FEATURE_LEVEL_9_1 && level <= D3D_FEATURE_LEVEL_11_1; }

HRESULT CreateDevice(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE Software, UINT Flags,
                     const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels, UINT SDKVersion,
                     ID3D11Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel,
                     ID3D11DeviceContext** ppImmediateContext) {
  // Cleared before any check, so every failure below leaves null pointers behind.
  if (ppDevice) *ppDevice = nullptr;
  if (ppImmediateContext) *ppImmediateContext = nullptr;
  if (SDKVersion != D3D11_SDK_VERSION) return E_INVALIDARG;
  // An adapter goes with D3D_DRIVER_TYPE_UNKNOWN, a driver type without one.
  if ((pAdapter != nullptr) != (Raw(DriverType) == D3D_DRIVER_TYPE_UNKNOWN)) return E_INVALIDARG;
  const std::uint32_t type = Raw(DriverType);
  // WARP is the highest driver type value accepted. HARDWARE, REFERENCE and WARP all go on to the
  // same software device.
  if (type > D3D_DRIVER_TYPE_WARP) return E_INVALIDARG;
  // Tested before the next line so that SOFTWARE without a module is an invalid argument, not
  // merely unsupported.
  if (type == D3D_DRIVER_TYPE_SOFTWARE && Software == nullptr) return E_INVALIDARG;
  if (type == D3D_DRIVER_TYPE_NULL || type == D3D_DRIVER_TYPE_SOFTWARE) return DXGI_ERROR_UNSUPPORTED;

  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;  // the first of the default list
  if (pFeatureLevels != nullptr && FeatureLevels > 0) {
    bool found = false;
    // The first offered level wins, but the loop runs on so that an unknown value later in the
    // list still fails the call. {12_1, 11_1, 10_0} gives 11_1; {12_0, 12_1} holds nothing on
    // offer and fails after the loop.
    for (UINT i = 0; i < FeatureLevels; ++i) {
      const std::uint32_t candidate = Raw(pFeatureLevels[i]);
      if (!KnownLevel(candidate)) return E_INVALIDARG;
      if (!found && Offered(candidate)) {
        level = pFeatureLevels[i];
        found = true;
      }
    }
    if (!found) return E_INVALIDARG;
  } else if (pFeatureLevels == nullptr && FeatureLevels > 0) {
    return E_INVALIDARG;
  }

  ComRef<Adapter> adapter;
  if (pAdapter != nullptr) {
    Adapter* ours = Implementation<Adapter>(pAdapter);
    if (ours == nullptr) return E_INVALIDARG;  // an adapter of another implementation
    // Takes a reference of its own because the caller keeps the one it has; the other branch
    // adopts the reference a new adapter is born with.
    adapter = ComRef<Adapter>(ours);
  } else {
    Factory* factory = new (std::nothrow) Factory;
    if (factory == nullptr) return E_OUTOFMEMORY;
    adapter = ComRef<Adapter>::Adopt(new (std::nothrow) Adapter(*factory));
    // Must come before the null check. With an adapter made, its reference keeps the factory
    // alive; if the allocation failed, this release frees the factory.
    factory->Release();
    if (!adapter) return E_OUTOFMEMORY;
  }
  if (pFeatureLevel) *pFeatureLevel = level;
  // With no object asked for, the call is only a probe: the level is already reported, and S_FALSE
  // says that no device was made.
  if (ppDevice == nullptr && ppImmediateContext == nullptr) return S_FALSE;

  // An ordinary new: bad_alloc leaves through the ComRef, which drops the adapter, and becomes
  // E_OUTOFMEMORY in D3D11CreateDevice.
  Device* device = new Device(*adapter.get(), level, Flags);
  // Has to precede the Release below, which would otherwise drop the device's only reference.
  if (ppImmediateContext) device->GetImmediateContext(ppImmediateContext);
  if (ppDevice) {
    *ppDevice = static_cast<ID3D11Device5*>(device);
  } else {
    device->Release();  // the context keeps it alive
  }
  return S_OK;
}

HRESULT CreateFactory(REFIID riid, void** ppFactory) {
  if (ppFactory == nullptr) return E_INVALIDARG;
  *ppFactory = nullptr;
  Factory* factory = new (std::nothrow) Factory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppFactory);
  // After a successful query the caller's reference remains; after a failed one this was the last,
  // and the factory is deleted.
  factory->Release();
  return hr;
}

}  // namespace
}  // namespace QuorD3D11

extern "C" {

HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE Software, UINT Flags,
                                 const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels, UINT SDKVersion,
                                 ID3D11Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel,
                                 ID3D11DeviceContext** ppImmediateContext) {
  // C++ exceptions must not cross the C interface, so whatever is thrown is reported as lack of
  // memory.
  try {
    return QuorD3D11::CreateDevice(pAdapter, DriverType, Software, Flags, pFeatureLevels, FeatureLevels, SDKVersion,
                                   ppDevice, pFeatureLevel, ppImmediateContext);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT WINAPI CreateDXGIFactory(REFIID riid, void** ppFactory) { return QuorD3D11::CreateFactory(riid, ppFactory); }

HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** ppFactory) { return QuorD3D11::CreateFactory(riid, ppFactory); }

}  // extern "C"
