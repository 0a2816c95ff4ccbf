/* Stand-in: the DXGI subset of the software Direct3D 11 device (see
 * unknwn.h). Interfaces list every method in the real order, so that slot
 * indices are right; the device implements those docs/platform.md names. */
#ifndef QUOR_STANDIN_DXGI_H
#define QUOR_STANDIN_DXGI_H

#include <unknwn.h>
#include <dxgiformat.h>

/* Declares the result codes, descriptors and abstract interfaces through which a caller finds an
   adapter and shares resources. The usual path starts at CreateDXGIFactory1, enumerates adapters
   from the factory and reads a description from each; from the other end, a device leads back to
   its adapter through GetAdapter. Interfaces build on IDXGIObject by single inheritance, so each
   adds its slots after its base's. The codes here have the top bit set, which makes them negative
   as HRESULT and caught by FAILED(). */
#define DXGI_ERROR_INVALID_CALL ((HRESULT)0x887A0001)
/* Also the normal end of an enumeration, so a loop over adapters or outputs should treat it as "no
   more" rather than as a failure. */
#define DXGI_ERROR_NOT_FOUND ((HRESULT)0x887A0002)
/* Tells the caller of GetPrivateData that its buffer is too small; the needed size comes back
   through pDataSize. */
#define DXGI_ERROR_MORE_DATA ((HRESULT)0x887A0003)
#define DXGI_ERROR_UNSUPPORTED ((HRESULT)0x887A0004)
#define DXGI_ERROR_DEVICE_REMOVED ((HRESULT)0x887A0005)
/* A temporary condition: the same call can succeed later, unlike after DXGI_ERROR_DEVICE_REMOVED,
   where the device has to be created anew. */
#define DXGI_ERROR_WAS_STILL_DRAWING ((HRESULT)0x887A000A)

#define DXGI_CPU_ACCESS_NONE 0
/* Usage bits combine with OR: shader input and render target together give 0x30. The UL suffix
   makes the expression 64 bits wide where long is, but the values fit the 32-bit DXGI_USAGE. */
#define DXGI_USAGE_SHADER_INPUT 0x00000010UL
#define DXGI_USAGE_RENDER_TARGET_OUTPUT 0x00000020UL
#define DXGI_USAGE_BACK_BUFFER 0x00000040UL
#define DXGI_USAGE_SHARED 0x00000080UL
#define DXGI_USAGE_READ_ONLY 0x00000100UL
#define DXGI_USAGE_DISCARD_ON_PRESENT 0x00000200UL
#define DXGI_USAGE_UNORDERED_ACCESS 0x00000400UL
typedef UINT DXGI_USAGE;

/* A surface without multisampling has Count 1 and Quality 0. A zero-filled struct is therefore not
   a valid default. */
typedef struct DXGI_SAMPLE_DESC {
  UINT Count;
  UINT Quality;
} DXGI_SAMPLE_DESC;

/* Keeps rates exact that a decimal would round: 60000 over 1001 stands for about 59.94. */
typedef struct DXGI_RATIONAL {
  UINT Numerator;
  UINT Denominator;
} DXGI_RATIONAL;

typedef struct DXGI_SURFACE_DESC {
  UINT Width;
  UINT Height;
  DXGI_FORMAT Format;
  DXGI_SAMPLE_DESC SampleDesc;
} DXGI_SURFACE_DESC;

typedef struct DXGI_SHARED_RESOURCE {
  HANDLE Handle;
} DXGI_SHARED_RESOURCE;

/* Numbering starts at 1, so a zeroed status array holds no valid state until the query has filled
   it. */
typedef enum DXGI_RESIDENCY {
  DXGI_RESIDENCY_FULLY_RESIDENT = 1,
  DXGI_RESIDENCY_RESIDENT_IN_SHARED_MEMORY = 2,
  DXGI_RESIDENCY_EVICTED_TO_DISK = 3
} DXGI_RESIDENCY;

/* Test these as bits of DXGI_ADAPTER_DESC1::Flags. FORCE_DWORD is no flag: it only makes the enum
   32 bits wide, and as a mask it would match any set bit. */
typedef enum DXGI_ADAPTER_FLAG {
  DXGI_ADAPTER_FLAG_NONE = 0,
  DXGI_ADAPTER_FLAG_REMOTE = 1,
  DXGI_ADAPTER_FLAG_SOFTWARE = 2,
  DXGI_ADAPTER_FLAG_FORCE_DWORD = 0xffffffff
} DXGI_ADAPTER_FLAG;

typedef struct DXGI_ADAPTER_DESC {
  /* Room for 127 characters and the terminator. */
  WCHAR Description[128];
  UINT VendorId;
  UINT DeviceId;
  UINT SubSysId;
  UINT Revision;
  /* SIZE_T follows the pointer width, so the struct's size and the offsets from here on differ
     between 32-bit and 64-bit builds. */
  SIZE_T DedicatedVideoMemory;
  SIZE_T DedicatedSystemMemory;
  SIZE_T SharedSystemMemory;
  /* Identifies the adapter on the running system, which lets two APIs agree on the same one. It is
     not stable across restarts, so do not store it. */
  LUID AdapterLuid;
} DXGI_ADAPTER_DESC;

/* Repeats the fields of DXGI_ADAPTER_DESC in the same order and appends Flags. The two are
   unrelated types to the compiler, so a change to one must be made in the other by hand. */
typedef struct DXGI_ADAPTER_DESC1 {
  WCHAR Description[128];
  UINT VendorId;
  UINT DeviceId;
  UINT SubSysId;
  UINT Revision;
  SIZE_T DedicatedVideoMemory;
  SIZE_T DedicatedSystemMemory;
  SIZE_T SharedSystemMemory;
  LUID AdapterLuid;
  UINT Flags;
} DXGI_ADAPTER_DESC1;

/* Named only as arguments of methods this device does not offer. */
struct DXGI_SWAP_CHAIN_DESC;
/* Pointers to these appear in the output and swap chain methods; the fields are not needed to keep
   the slots in place. */
struct DXGI_OUTPUT_DESC;
struct DXGI_MODE_DESC;
struct DXGI_GAMMA_CONTROL_CAPABILITIES;
struct DXGI_GAMMA_CONTROL;
struct DXGI_FRAME_STATISTICS;

/* Besides the identifiers, these lines introduce names used before or without a definition here:
   IDXGIOutput takes IDXGISurface pointers and IDXGIFactory returns an IDXGISwapChain. */
QUOR_STANDIN_UUID(IDXGIObject, 0xaec22fb8, 0x76f3, 0x4639, 0x9b, 0xe0, 0x28, 0xeb, 0x43, 0xa6, 0x7a, 0x2e)
QUOR_STANDIN_UUID(IDXGIDeviceSubObject, 0x3d3e0379, 0xf9de, 0x4d58, 0xbb, 0x6c, 0x18, 0xd6, 0x29, 0x92, 0xf1, 0xa6)
QUOR_STANDIN_UUID(IDXGIResource, 0x035f3ab4, 0x482e, 0x4e50, 0xb4, 0x1f, 0x8a, 0x7f, 0x8b, 0xd8, 0x96, 0x0b)
QUOR_STANDIN_UUID(IDXGISurface, 0xcafcb56c, 0x6ac3, 0x4889, 0xbf, 0x47, 0x9e, 0x23, 0xbb, 0xd2, 0x60, 0xec)
QUOR_STANDIN_UUID(IDXGIOutput, 0xae02eedb, 0xc735, 0x4690, 0x8d, 0x52, 0x5a, 0x8d, 0xc2, 0x02, 0x13, 0xaa)
QUOR_STANDIN_UUID(IDXGISwapChain, 0x310d36a0, 0xd2e7, 0x4c0a, 0xaa, 0x04, 0x6a, 0x9d, 0x23, 0xb8, 0x88, 0x6a)
QUOR_STANDIN_UUID(IDXGIAdapter, 0x2411e7e1, 0x12ac, 0x4ccf, 0xbd, 0x14, 0x97, 0x98, 0xe8, 0x53, 0x4d, 0xc0)
QUOR_STANDIN_UUID(IDXGIFactory, 0x7b7166ec, 0x21c7, 0x44ae, 0xb2, 0x1a, 0xc9, 0xae, 0x32, 0x1a, 0xe3, 0x69)
QUOR_STANDIN_UUID(IDXGIDevice, 0x54ec77fa, 0x1377, 0x44e6, 0x8c, 0x32, 0x88, 0xfd, 0x5f, 0x44, 0xc8, 0x4c)
QUOR_STANDIN_UUID(IDXGIFactory1, 0x770aae78, 0xf26f, 0x4dba, 0xa8, 0x29, 0x25, 0x3c, 0x83, 0xd1, 0xb3, 0x87)
QUOR_STANDIN_UUID(IDXGIAdapter1, 0x29038f61, 0x3839, 0x4626, 0x91, 0xfd, 0x08, 0x68, 0x79, 0x01, 0x1a, 0x05)
QUOR_STANDIN_UUID(IDXGIDevice1, 0x77db970f, 0x6276, 0x48ba, 0xba, 0x28, 0x07, 0x01, 0x43, 0xb4, 0x39, 0x2c)

struct IDXGIObject : public IUnknown {
  /* Slots 0 to 2 belong to IUnknown, so this is slot 3 and GetParent is slot 6. The GUID is the
     key: setting the same one again replaces the earlier data. */
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) = 0;
  /* The object keeps a reference to pUnknown for as long as the entry exists, so storing an
     interface that refers back to the object forms a cycle. */
  virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) = 0;
  /* pDataSize is the buffer's capacity on entry and the data's size on return. A null pData asks
     for the size alone. */
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) = 0;
  /* Walks up one level, such as from an adapter to its factory, and returns a reference to
     release. */
  virtual HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) = 0;
};

struct IDXGIDeviceSubObject : public IDXGIObject {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** ppDevice) = 0;
};

struct IDXGIResource : public IDXGIDeviceSubObject {
  /* This older kind of handle is not owned by the caller and must not be closed, unlike one from
     IDXGIResource1::CreateSharedHandle. */
  virtual HRESULT STDMETHODCALLTYPE GetSharedHandle(HANDLE* pSharedHandle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUsage(DXGI_USAGE* pUsage) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEvictionPriority(UINT EvictionPriority) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEvictionPriority(UINT* pEvictionPriority) = 0;
};

/* Outputs exist as a type only: the adapter has none (no display). */
struct IDXGIOutput : public IDXGIObject {
  /* Output methods fill slots 7 to 18. They remain declared so that the type is complete for
     EnumOutputs. */
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* pDesc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplayModeList(DXGI_FORMAT EnumFormat, UINT Flags, UINT* pNumModes,
                                                       DXGI_MODE_DESC* pDesc) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindClosestMatchingMode(const DXGI_MODE_DESC* pModeToMatch,
                                                            DXGI_MODE_DESC* pClosestMatch,
                                                            IUnknown* pConcernedDevice) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitForVBlank() = 0;
  virtual HRESULT STDMETHODCALLTYPE TakeOwnership(IUnknown* pDevice, BOOL Exclusive) = 0;
  virtual void STDMETHODCALLTYPE ReleaseOwnership() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES* pGammaCaps) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetGammaControl(const DXGI_GAMMA_CONTROL* pArray) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGammaControl(DXGI_GAMMA_CONTROL* pArray) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDisplaySurface(IDXGISurface* pScanoutSurface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplaySurfaceData(IDXGISurface* pDestination) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* pStats) = 0;
};

struct IDXGIAdapter : public IDXGIObject {
  /* With no outputs, index 0 is already past the end, so callers must cope with an adapter that
     yields none. */
  virtual HRESULT STDMETHODCALLTYPE EnumOutputs(UINT Output, IDXGIOutput** ppOutput) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* pDesc) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID InterfaceName, LARGE_INTEGER* pUMDVersion) = 0;
};

struct IDXGIAdapter1 : public IDXGIAdapter {
  /* Slot 10, right after the three adapter methods. It has its own name and struct, so GetDesc
     keeps serving older callers. */
  virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* pDesc) = 0;
};

struct IDXGIFactory : public IDXGIObject {
  /* Call with 0, 1, 2 and so on until DXGI_ERROR_NOT_FOUND. Each adapter returned must be
     released, including those the loop skips. */
  virtual HRESULT STDMETHODCALLTYPE EnumAdapters(UINT Adapter, IDXGIAdapter** ppAdapter) = 0;
  virtual HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND WindowHandle, UINT Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* pWindowHandle) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* pDevice, DXGI_SWAP_CHAIN_DESC* pDesc,
                                                    IDXGISwapChain** ppSwapChain) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE Module, IDXGIAdapter** ppAdapter) = 0;
};

struct IDXGIFactory1 : public IDXGIFactory {
  /* Uses the same indexing as EnumAdapters but returns the type that has GetDesc1, which saves a
     QueryInterface. */
  virtual HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT Adapter, IDXGIAdapter1** ppAdapter) = 0;
  /* Becomes false when the set of adapters has changed since the factory was created; a new
     factory is needed to see the change. */
  virtual BOOL STDMETHODCALLTYPE IsCurrent() = 0;
};

/* Obtained by QueryInterface on a Direct3D device, as another view of the same object rather than
   a second device. */
struct IDXGIDevice : public IDXGIObject {
  virtual HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** pAdapter) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSurface(const DXGI_SURFACE_DESC* pDesc, UINT NumSurfaces, DXGI_USAGE Usage,
                                                  const DXGI_SHARED_RESOURCE* pSharedResource,
                                                  IDXGISurface** ppSurface) = 0;
  /* The arrays run in parallel: status i belongs to resource i, and both must hold NumResources
     entries. */
  virtual HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const* ppResources,
                                                           DXGI_RESIDENCY* pResidencyStatus, UINT NumResources) = 0;
  /* The priority is relative, from -7 to 7, with 0 as the normal level. */
  virtual HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT Priority) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT* pPriority) = 0;
};

struct IDXGIDevice1 : public IDXGIDevice {
  virtual HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT MaxLatency) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* pMaxLatency) = 0;
};

extern "C" {
/* extern "C" keeps the name unmangled so it can be looked up at run time, and the visibility
   attribute exports it even when the library is built with hidden symbols by default. */
__attribute__((visibility("default"))) HRESULT WINAPI CreateDXGIFactory(REFIID riid, void** ppFactory);
/* The entry point to use for IDXGIFactory1; riid must name the type that ppFactory really points
   to. */
__attribute__((visibility("default"))) HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** ppFactory);
}

#endif
