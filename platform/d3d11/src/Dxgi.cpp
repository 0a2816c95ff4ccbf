/*
 * Presents the software device to DXGI callers as a factory with a single adapter. A factory makes
 * a new Adapter each time index 0 is enumerated, and that adapter holds a reference to the
 * factory, so the factory outlives its adapters and GetParent can answer from it. Both classes
 * start with one reference, which belongs to whoever created them, and delete themselves when the
 * last is released. The adapter's LUID is taken from the environment at construction and stays
 * fixed for that object.
 */
#include "Dxgi.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace QuorD3D11 {
namespace {

// LUID stores LowPart first, the reverse of the HIGH:LOW order of the environment variable; the
// same identity written there would be 0:0x51570001.
constexpr LUID kDefaultLuid = {0x51570001u, 0};

// One number of QUOR_D3D11_ADAPTER_LUID: decimal, or hexadecimal after 0x.
bool ParseNumber(const char* begin, const char* end, long long lo, long long hi, long long* out) {
  // An empty half, as in ":5" or "5:", is refused here, since strtoll would report 0 for it
  // without an error.
  if (begin == end) return false;
  // The high half ends at the colon, not at a NUL, so it is copied to give strtoll a string that
  // ends where the number must end.
  const std::string text(begin, end);
  errno = 0;
  char* stop = nullptr;
  // Base 0 picks the radix from the prefix, which also makes a leading 0 octal: "010" is 8.
  const long long value = std::strtoll(text.c_str(), &stop, 0);
  // The whole text must be consumed, so "12abc" fails, and errno catches values beyond long long.
  // The output is written on success only.
  if (errno != 0 || stop != text.c_str() + text.size() || value < lo || value > hi) return false;
  *out = value;
  return true;
}


void FillDescription(WCHAR (&description)[128]) {
  static constexpr char kName[] = "Quor software rasterizer";
  // Zeroing first clears the unused tail and supplies the terminator: the loop copies 24
  // characters and leaves out the NUL of kName. Widening one char at a time works because the name
  // is plain ASCII.
  std::memset(description, 0, sizeof description);
  for (std::size_t i = 0; i + 1 < sizeof kName; ++i) description[i] = static_cast<WCHAR>(kName[i]);
}

}  // namespace

// Both halves must parse or the default is used whole, never one half of each. "-1:5" gives
// HighPart -1 and LowPart 5; "1:2:3" falls back to the default because the second half, "2:3", is
// not a number.
LUID AdapterLuid() {
  const char* text = std::getenv("QUOR_D3D11_ADAPTER_LUID");
  if (text == nullptr || *text == '\0') return kDefaultLuid;
  const char* colon = std::strchr(text, ':');
  long long high = 0, low = 0;
  if (colon == nullptr || !ParseNumber(text, colon, -2147483648LL, 2147483647LL, &high) ||
      !ParseNumber(colon + 1, text + std::strlen(text), 0, 4294967295LL, &low)) {
    return kDefaultLuid;  // a malformed value keeps the default
  }
  return LUID{static_cast<DWORD>(low), static_cast<LONG>(high)};
}

HRESULT Factory::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<IDXGIFactory1>(riid, this, ppvObject) ||
      AnswerAs<IDXGIFactory>(riid, this, ppvObject) || AnswerAs<IDXGIObject>(riid, this, ppvObject) ||
      AnswerAs<IUnknown>(riid, this, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Factory::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG Factory::Release() {
  // Release ordering publishes this thread's writes, and acquire lets the thread that drops the
  // last reference see the others' writes before it deletes the object.
  const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT Factory::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) {
  return privateData_.Set(Name, DataSize, pData);
}
HRESULT Factory::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) {
  return privateData_.SetInterface(Name, pUnknown);
}
HRESULT Factory::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) {
  return privateData_.Get(Name, pDataSize, pData);
}

HRESULT Factory::GetParent(REFIID, void** ppParent) {
  if (ppParent == nullptr) return E_INVALIDARG;
  *ppParent = nullptr;
  return E_NOINTERFACE;  // the factory is the root
}

HRESULT Factory::EnumAdapters(UINT index, IDXGIAdapter** ppAdapter) {
  if (ppAdapter == nullptr) return DXGI_ERROR_INVALID_CALL;
  *ppAdapter = nullptr;
  if (index != 0) return DXGI_ERROR_NOT_FOUND;
  // Each call makes a separate object, so private data set on one adapter is not seen on the next,
  // though their LUIDs match while the environment is unchanged. The initial reference passes to
  // the caller.
  Adapter* adapter = new (std::nothrow) Adapter(*this);
  if (adapter == nullptr) return E_OUTOFMEMORY;
  *ppAdapter = adapter;
  return S_OK;
}

HRESULT Factory::EnumAdapters1(UINT index, IDXGIAdapter1** ppAdapter) {
  if (ppAdapter == nullptr) return DXGI_ERROR_INVALID_CALL;
  IDXGIAdapter* adapter = nullptr;
  const HRESULT hr = EnumAdapters(index, &adapter);
  *ppAdapter = static_cast<Adapter*>(adapter);
  return hr;
}

// Only the handle is remembered, for GetWindowAssociation to return; the flags are ignored.
HRESULT Factory::MakeWindowAssociation(HWND WindowHandle, UINT) {
  window_ = WindowHandle;
  return S_OK;
}

HRESULT Factory::GetWindowAssociation(HWND* pWindowHandle) {
  if (pWindowHandle == nullptr) return DXGI_ERROR_INVALID_CALL;
  *pWindowHandle = window_;
  return S_OK;
}

HRESULT Factory::CreateSwapChain(IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain** ppSwapChain) {
  // There is no display here.
  if (ppSwapChain) *ppSwapChain = nullptr;
  return DXGI_ERROR_UNSUPPORTED;
}

HRESULT Factory::CreateSoftwareAdapter(HMODULE, IDXGIAdapter** ppAdapter) {
  if (ppAdapter) *ppAdapter = nullptr;
  return DXGI_ERROR_UNSUPPORTED;
}

Adapter::Adapter(Factory& factory) : factory_(&factory), luid_(AdapterLuid()) {}

HRESULT Adapter::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<IDXGIAdapter1>(riid, this, ppvObject) ||
      AnswerAs<IDXGIAdapter>(riid, this, ppvObject) || AnswerAs<IDXGIObject>(riid, this, ppvObject) ||
      AnswerAs<IUnknown>(riid, this, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Adapter::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG Adapter::Release() {
  const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT Adapter::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) {
  return privateData_.Set(Name, DataSize, pData);
}
HRESULT Adapter::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) {
  return privateData_.SetInterface(Name, pUnknown);
}
HRESULT Adapter::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) {
  return privateData_.Get(Name, pDataSize, pData);
}

HRESULT Adapter::GetParent(REFIID riid, void** ppParent) {
  if (ppParent == nullptr) return E_INVALIDARG;
  // The factory decides which interfaces are available, and success gives the caller a reference
  // of its own.
  return factory_->QueryInterface(riid, ppParent);
}

HRESULT Adapter::EnumOutputs(UINT, IDXGIOutput** ppOutput) {
  if (ppOutput == nullptr) return E_INVALIDARG;
  *ppOutput = nullptr;
  return DXGI_ERROR_NOT_FOUND;  // headless: no outputs
}

HRESULT Adapter::GetDesc(DXGI_ADAPTER_DESC* pDesc) {
  if (pDesc == nullptr) return E_INVALIDARG;
  DXGI_ADAPTER_DESC1 desc;
  // GetDesc1 fills the whole structure, so the copy below reads no uninitialised bytes.
  GetDesc1(&desc);
  std::memcpy(pDesc, &desc, sizeof *pDesc);  // DXGI_ADAPTER_DESC is the head of DXGI_ADAPTER_DESC1
  return S_OK;
}

HRESULT Adapter::GetDesc1(DXGI_ADAPTER_DESC1* pDesc) {
  if (pDesc == nullptr) return E_INVALIDARG;
  std::memset(pDesc, 0, sizeof *pDesc);
  FillDescription(pDesc->Description);
  // 1 << 30 is 1073741824 bytes, 1 GiB. The dedicated memory sizes and the vendor and device
  // numbers stay at the zero set above.
  pDesc->SharedSystemMemory = SIZE_T{1} << 30;
  pDesc->AdapterLuid = luid_;
  pDesc->Flags = DXGI_ADAPTER_FLAG_NONE;
  return S_OK;
}

HRESULT Adapter::CheckInterfaceSupport(REFGUID, LARGE_INTEGER* pUMDVersion) {
  if (pUMDVersion) pUMDVersion->QuadPart = 0;
  return DXGI_ERROR_UNSUPPORTED;
}

}  // namespace QuorD3D11
