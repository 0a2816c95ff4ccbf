#include "Device.h"

#include <cstdlib>
#include <cstring>

#include "Context.h"
#include "Dxgi.h"
#include "Formats.h"

namespace QuorD3D11 {
namespace {

bool Hide11_4() {
  const char* value = std::getenv("QUOR_D3D11_NO_11_4");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

void AcquireDevice(Device& device) { device.acquireInternal(); }
void ReleaseDevice(Device& device) { device.releaseInternal(); }
ID3D11Device* DeviceInterface(Device& device) { return static_cast<ID3D11Device5*>(&device); }

Device::Device(Adapter& adapter, D3D_FEATURE_LEVEL level, UINT flags)
    : adapter_(static_cast<IDXGIAdapter*>(&adapter)),
      level_(level),
      flags_(flags),
      offers11_4_(!Hide11_4()),
      context_(std::make_unique<Context>(*this)) {}

Device::~Device() = default;

void Device::acquireInternal() { internal_.fetch_add(1, std::memory_order_relaxed); }

void Device::releaseInternal() {
  if (internal_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// The device's last Release and the context's may run on two threads at
// once and both find it unreachable: the state is taken out under a lock, so
// one of them gets it, and let go of outside the lock, where a binding's
// release may come back here. The caller holds an internal reference, so the
// children let go of cannot free the device under it.
void Device::dropStateIfUnreachable() {
  PipelineState old;
  std::lock_guard lock(dropMutex_);
  if (refs_.load(std::memory_order_acquire) == 0 && context_->publicRefs() == 0) context_->takeState(old);
}

void Device::contextReferenced() { acquireInternal(); }

void Device::contextUnreferenced() {
  dropStateIfUnreachable();
  releaseInternal();
}

HRESULT Device::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  auto* d3d = static_cast<ID3D11Device5*>(this);
  auto* dxgi = static_cast<IDXGIDevice1*>(this);
  const bool answered =
      AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11Device>(riid, d3d, ppvObject) ||
      AnswerAs<ID3D11Device1>(riid, d3d, ppvObject) || AnswerAs<ID3D11Device2>(riid, d3d, ppvObject) ||
      AnswerAs<ID3D11Device3>(riid, d3d, ppvObject) || AnswerAs<ID3D11Device4>(riid, d3d, ppvObject) ||
      (offers11_4_ && AnswerAs<ID3D11Device5>(riid, d3d, ppvObject)) ||
      AnswerAs<IUnknown>(riid, static_cast<ID3D11Device*>(d3d), ppvObject) ||
      AnswerAs<IDXGIDevice1>(riid, dxgi, ppvObject) || AnswerAs<IDXGIDevice>(riid, dxgi, ppvObject) ||
      AnswerAs<IDXGIObject>(riid, dxgi, ppvObject);
  if (answered) return S_OK;
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// The public references together hold one internal reference, taken when
// their count leaves 0 (a child's GetDevice may bring a released device back)
// and given back when it reaches 0. Only the last internal release frees the
// device, whichever thread makes it.
ULONG Device::AddRef() {
  const ULONG now = refs_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (now == 1) acquireInternal();
  return now;
}

ULONG Device::Release() {
  const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    dropStateIfUnreachable();
    releaseInternal();  // frees the device when no child is left
  }
  return left;
}

HRESULT Device::GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) {
  return privateData_.Get(guid, pDataSize, pData);
}
HRESULT Device::SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) {
  return privateData_.Set(guid, DataSize, pData);
}
HRESULT Device::SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) {
  return privateData_.SetInterface(guid, pData);
}

D3D_FEATURE_LEVEL Device::GetFeatureLevel() { return level_; }
UINT Device::GetCreationFlags() { return flags_; }
HRESULT Device::GetDeviceRemovedReason() { return S_OK; }  // a software device is never removed
HRESULT Device::SetExceptionMode(UINT RaiseFlags) { return RaiseFlags == 0 ? S_OK : E_INVALIDARG; }
UINT Device::GetExceptionMode() { return 0; }

void Device::GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) {
  if (ppImmediateContext == nullptr) return;
  context_->AddRef();
  *ppImmediateContext = context_.get();
}
void Device::GetImmediateContext1(ID3D11DeviceContext1** ppImmediateContext) {
  if (ppImmediateContext == nullptr) return;
  context_->AddRef();
  *ppImmediateContext = context_.get();
}
void Device::GetImmediateContext2(ID3D11DeviceContext2** ppImmediateContext) {
  if (ppImmediateContext == nullptr) return;
  context_->AddRef();
  *ppImmediateContext = context_.get();
}
void Device::GetImmediateContext3(ID3D11DeviceContext3** ppImmediateContext) {
  if (ppImmediateContext == nullptr) return;
  context_->AddRef();
  *ppImmediateContext = context_.get();
}

// What the device does with each format: textures of every stored format,
// sampling and drawing where the rasteriser reads and writes the format,
// vertex and index data of the input assembler's formats.
HRESULT Device::CheckFormatSupport(DXGI_FORMAT Format, UINT* pFormatSupport) {
  if (pFormatSupport == nullptr) return E_INVALIDARG;
  UINT support = 0;
  if (const FormatInfo* info = FindFormat(Format)) {
    support |= D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_TEXTURECUBE | D3D11_FORMAT_SUPPORT_MIP |
               D3D11_FORMAT_SUPPORT_CPU_LOCKABLE;
    if (!info->typeless && info->renderTarget && info->blockSize == 1) support |= D3D11_FORMAT_SUPPORT_RENDER_TARGET;
  }
  switch (Raw(Format)) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_R8_UNORM:
      support |= D3D11_FORMAT_SUPPORT_SHADER_LOAD | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_BLENDABLE;
      break;
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
      support |= D3D11_FORMAT_SUPPORT_SHADER_LOAD | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE;
      break;
    case DXGI_FORMAT_R16_UINT:
    case DXGI_FORMAT_R32_UINT:
      support |= D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER;
      break;
    default:
      break;
  }
  if (VertexElementBytes(Format) != 0) support |= D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER;
  *pFormatSupport = support;
  return support == 0 ? E_FAIL : S_OK;  // E_FAIL: a format the device does not know
}

HRESULT Device::CheckMultisampleQualityLevels(DXGI_FORMAT Format, UINT SampleCount, UINT* pNumQualityLevels) {
  if (pNumQualityLevels == nullptr) return E_INVALIDARG;
  // No multisampling: one level for a single sample of a known format.
  *pNumQualityLevels = SampleCount == 1 && FindFormat(Format) != nullptr ? 1 : 0;
  return S_OK;
}

HRESULT Device::CheckMultisampleQualityLevels1(DXGI_FORMAT Format, UINT SampleCount, UINT Flags,
                                               UINT* pNumQualityLevels) {
  if (Flags != 0) return E_INVALIDARG;
  return CheckMultisampleQualityLevels(Format, SampleCount, pNumQualityLevels);
}

HRESULT Device::CheckFeatureSupport(D3D11_FEATURE Feature, void* pFeatureSupportData, UINT FeatureSupportDataSize) {
  if (Feature != D3D11_FEATURE_THREADING) return E_INVALIDARG;
  if (pFeatureSupportData == nullptr || FeatureSupportDataSize != 2 * sizeof(BOOL)) return E_INVALIDARG;
  const BOOL threading[2] = {TRUE, FALSE};  // concurrent creates, no command lists
  std::memcpy(pFeatureSupportData, threading, sizeof threading);
  return S_OK;
}

HRESULT Device::GetParent(REFIID riid, void** ppParent) {
  if (ppParent == nullptr) return E_INVALIDARG;
  return adapter_->QueryInterface(riid, ppParent);
}

HRESULT Device::GetAdapter(IDXGIAdapter** pAdapter) {
  if (pAdapter == nullptr) return E_INVALIDARG;
  *pAdapter = adapter_.share();
  return S_OK;
}

HRESULT Device::QueryResourceResidency(IUnknown* const* ppResources, DXGI_RESIDENCY* pResidencyStatus,
                                       UINT NumResources) {
  if (NumResources > 0 && (ppResources == nullptr || pResidencyStatus == nullptr)) return E_INVALIDARG;
  for (UINT i = 0; i < NumResources; ++i) pResidencyStatus[i] = DXGI_RESIDENCY_FULLY_RESIDENT;
  return S_OK;
}

HRESULT Device::SetGPUThreadPriority(INT Priority) {
  if (Priority < -7 || Priority > 7) return E_INVALIDARG;
  gpuThreadPriority_ = Priority;
  return S_OK;
}

HRESULT Device::GetGPUThreadPriority(INT* pPriority) {
  if (pPriority == nullptr) return E_POINTER;
  *pPriority = gpuThreadPriority_;
  return S_OK;
}

HRESULT Device::SetMaximumFrameLatency(UINT MaxLatency) {
  if (MaxLatency > 16) return DXGI_ERROR_INVALID_CALL;
  maximumFrameLatency_ = MaxLatency == 0 ? 3 : MaxLatency;
  return S_OK;
}

HRESULT Device::GetMaximumFrameLatency(UINT* pMaxLatency) {
  if (pMaxLatency == nullptr) return DXGI_ERROR_INVALID_CALL;
  *pMaxLatency = maximumFrameLatency_;
  return S_OK;
}

HRESULT Device::RegisterDeviceRemovedEvent(HANDLE hEvent, DWORD* pdwCookie) {
  if (hEvent == nullptr || pdwCookie == nullptr) return E_INVALIDARG;
  // The device is never removed, so the event is never set.
  static std::atomic<DWORD> cookies{0};
  *pdwCookie = ++cookies;
  return S_OK;
}

void Device::UnregisterDeviceRemoved(DWORD) {}

}  // namespace QuorD3D11
