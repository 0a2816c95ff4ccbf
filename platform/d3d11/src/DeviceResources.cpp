// Buffers and 2D textures: their descriptions checked as Direct3D checks
// them, their initial data copied in, and shared textures created and opened.
#include <cstring>
#include <new>

#include "Buffer.h"
#include "Device.h"
#include "Formats.h"
#include "SharedSurface.h"
#include "Texture2D.h"

namespace QuorD3D11 {
namespace {

// Used in two ways: CheckTextureDesc refuses any other bit, while openShared masks other bits out
// of the flags stored with a shared surface.
constexpr UINT kTextureBindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
constexpr UINT kBufferBindFlags = D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER |
                                  D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_STREAM_OUTPUT;
constexpr UINT kCpuFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

// Counts the halvings of the larger side down to 1, plus the top level. For 300x200 the sizes run
// 300, 150, 75, 37, 18, 9, 4, 2, 1, which makes 9 levels.
UINT FullMipChain(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = width > height ? width : height; size > 1; size >>= 1) ++levels;
  return levels;
}

// The usage rules both resource kinds share.
bool UsageAllowed(std::uint32_t usage, UINT bindFlags, UINT cpuFlags, bool hasData) {
  // Unknown CPU access bits fail for every usage, so the cases below need to consider only read
  // and write.
  if (cpuFlags & ~kCpuFlags) return false;
  switch (usage) {
    case D3D11_USAGE_DEFAULT:
      return cpuFlags == 0;
    case D3D11_USAGE_IMMUTABLE:
      // Immutable contents can never be written after creation, so the data must come now, and
      // bindings through which the GPU would write are excluded.
      return cpuFlags == 0 && hasData && !(bindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_STREAM_OUTPUT));
    case D3D11_USAGE_DYNAMIC:
      // Exactly write access: asking for read as well fails the comparison.
      return cpuFlags == D3D11_CPU_ACCESS_WRITE && !(bindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_STREAM_OUTPUT));
    case D3D11_USAGE_STAGING:
      // Staging resources exist for copies to and from the CPU, so they bind nowhere and need at
      // least one kind of CPU access.
      return bindFlags == 0 && cpuFlags != 0;
  }
  // Reached when the application passes a number that is none of the four usages.
  return false;
}

// `desc` resolved (MipLevels 0 becomes the whole chain) and checked.
HRESULT CheckTextureDesc(const D3D11_TEXTURE2D_DESC& requested, bool hasData, D3D11_TEXTURE2D_DESC* desc,
                         const FormatInfo** format) {
  // Work is done on a copy, and the outputs are written only at the end, so a failed check leaves
  // them untouched.
  D3D11_TEXTURE2D_DESC d = requested;
  const FormatInfo* info = FindFormat(d.Format);
  if (info == nullptr) return E_INVALIDARG;
  if (d.Width == 0 || d.Height == 0 || d.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
      d.Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION || d.ArraySize == 0 ||
      d.ArraySize > D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION) {
    return E_INVALIDARG;
  }
  // Both sides are known to be nonzero by now, so the chain length is meaningful.
  const UINT fullChain = FullMipChain(d.Width, d.Height);
  // A 256x256 texture with MipLevels 0 gets 9 levels; an explicit request for 10 fails on the next
  // line.
  if (d.MipLevels == 0) d.MipLevels = fullChain;
  if (d.MipLevels > fullChain) return E_INVALIDARG;
  if (d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0) return E_INVALIDARG;  // no multisampling
  // Only the top level must be a whole number of blocks. With 4x4 blocks a width of 10 is refused,
  // since 10 % 4 is 2, while smaller mips may end in a partial block.
  if (info->blockSize > 1 && (d.Width % info->blockSize != 0 || d.Height % info->blockSize != 0)) return E_INVALIDARG;
  if (d.BindFlags & ~kTextureBindFlags) return E_INVALIDARG;  // no depth-stencil or unordered-access textures
  // A typeless format passes because the concrete format is chosen later, by the view.
  if ((d.BindFlags & D3D11_BIND_RENDER_TARGET) && !info->typeless && !info->renderTarget) return E_INVALIDARG;
  if ((d.BindFlags & D3D11_BIND_SHADER_RESOURCE) && !info->typeless && !info->shaderResource) return E_INVALIDARG;
  if (!UsageAllowed(Raw(d.Usage), d.BindFlags, d.CPUAccessFlags, hasData)) return E_INVALIDARG;
  // Dynamic textures are limited to a single subresource.
  if (d.Usage == D3D11_USAGE_DYNAMIC && (d.MipLevels != 1 || d.ArraySize != 1)) return E_INVALIDARG;
  constexpr UINT kMiscAllowed = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_TEXTURECUBE;
  if (d.MiscFlags & ~kMiscAllowed) return E_INVALIDARG;  // keyed mutexes, NT handles, GDI and mip generation
  // A cube needs six square faces, so an ArraySize of 12 describes two cubes and 8 is refused.
  if ((d.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) && (d.ArraySize % 6 != 0 || d.Width != d.Height)) {
    return E_INVALIDARG;
  }
  if ((d.MiscFlags & D3D11_RESOURCE_MISC_SHARED) &&
      (d.Usage != D3D11_USAGE_DEFAULT || d.ArraySize != 1 || d.MipLevels != 1 ||
       (d.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE))) {
    return E_INVALIDARG;  // shared textures are single 2D images
  }
  *desc = d;
  *format = info;
  return S_OK;
}

HRESULT CheckBufferDesc(const D3D11_BUFFER_DESC& d, bool hasData) {
  // No MiscFlags are accepted, which rules out structured, raw and indirect-argument buffers.
  if (d.ByteWidth == 0 || (d.BindFlags & ~kBufferBindFlags) || d.MiscFlags != 0) return E_INVALIDARG;
  if (d.BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
    // Constant buffers bind alone, in whole 16-byte constants, at most 4096.
    if (d.BindFlags != D3D11_BIND_CONSTANT_BUFFER || d.ByteWidth % 16 != 0 || d.ByteWidth > 4096 * 16) {
      return E_INVALIDARG;
    }
  }
  if (!UsageAllowed(Raw(d.Usage), d.BindFlags, d.CPUAccessFlags, hasData)) return E_INVALIDARG;
  return S_OK;
}

// Copies the application's rows into the storage, subresource by
// subresource.
HRESULT CopyInitialData(TextureStorage& storage, const D3D11_SUBRESOURCE_DATA* data) {
  // Entry i of `data` belongs to subresource i of the storage, so the array must hold
  // storage.count() entries.
  for (UINT i = 0; i < storage.count(); ++i) {
    const Subresource& sub = storage.subresource(i);
    const D3D11_SUBRESOURCE_DATA& from = data[i];
    const std::uint32_t rowBytes = RowBytes(storage.format(), sub.width);
    // The source pitch matters only from the second row on, so an application may leave it 0 for a
    // one-row subresource. A pitch shorter than a row would make the rows overlap.
    if (from.pSysMem == nullptr || (sub.blockRows > 1 && from.SysMemPitch < rowBytes)) return E_INVALIDARG;
    const auto* src = static_cast<const std::uint8_t*>(from.pSysMem);
    std::uint8_t* dst = storage.data(i);
    // Rows are rows of blocks: with 4x4 blocks, 16 texel lines are 4 rows. Source and storage may
    // have different pitches, so each row is copied on its own and only its rowBytes are read,
    // never the padding behind them.
    for (std::uint32_t row = 0; row < sub.blockRows; ++row) {
      std::memcpy(dst + static_cast<std::size_t>(row) * sub.rowPitch,
                  src + static_cast<std::size_t>(row) * from.SysMemPitch, rowBytes);
    }
  }
  return S_OK;
}

}  // namespace

HRESULT Device::CreateBuffer(const D3D11_BUFFER_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                             ID3D11Buffer** ppBuffer) {
  if (ppBuffer) *ppBuffer = nullptr;
  if (pDesc == nullptr) return E_INVALIDARG;
  // Initial data without a memory pointer is an error, also when the call is only a check.
  if (pInitialData != nullptr && pInitialData->pSysMem == nullptr) return E_INVALIDARG;
  if (const HRESULT hr = CheckBufferDesc(*pDesc, pInitialData != nullptr); FAILED(hr)) return hr;
  if (ppBuffer == nullptr) return S_FALSE;  // a check only, as on Direct3D
  // The trailing parentheses zero the memory, so a buffer created without initial data starts as
  // zeros.
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[pDesc->ByteWidth]());
  if (!bytes) return E_OUTOFMEMORY;
  // Reads ByteWidth bytes in one piece; the pitch fields mean nothing for a buffer.
  if (pInitialData) std::memcpy(bytes.get(), pInitialData->pSysMem, pDesc->ByteWidth);
  // If this allocation fails, no constructor runs and `bytes` still owns the memory, which is
  // freed on return.
  Buffer* buffer = new (std::nothrow) Buffer(*this, *pDesc, std::move(bytes));
  if (buffer == nullptr) return E_OUTOFMEMORY;
  *ppBuffer = buffer;
  return S_OK;
}

HRESULT Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                ID3D11Texture2D** ppTexture2D) {
  if (ppTexture2D) *ppTexture2D = nullptr;
  if (pDesc == nullptr) return E_INVALIDARG;
  D3D11_TEXTURE2D_DESC desc;
  const FormatInfo* format = nullptr;
  if (const HRESULT hr = CheckTextureDesc(*pDesc, pInitialData != nullptr, &desc, &format); FAILED(hr)) return hr;
  if (pInitialData) {
    // Uses the resolved MipLevels, so a request for 0 levels is checked against the whole chain.
    // It runs before the null output test, so a check-only call covers the data pointers too.
    for (UINT i = 0; i < desc.MipLevels * desc.ArraySize; ++i) {
      if (pInitialData[i].pSysMem == nullptr) return E_INVALIDARG;
    }
  }
  if (ppTexture2D == nullptr) return S_FALSE;
  try {
    std::unique_ptr<TextureStorage> storage;
    // A single surface of one row size and one row count is enough, because CheckTextureDesc lets
    // only one mip and one slice be shared.
    if (desc.MiscFlags & D3D11_RESOURCE_MISC_SHARED) {
      std::unique_ptr<SharedSurface> surface;
      const HRESULT hr = SharedSurface::Create(desc.Width, desc.Height, desc.Format, RowBytes(*format, desc.Width),
                                               BlockRows(*format, desc.Height), desc.BindFlags, &surface);
      if (FAILED(hr)) return hr;
      storage = TextureStorage::CreateShared(std::move(surface), desc, *format);
    } else {
      storage = TextureStorage::CreateLocal(desc, *format);
    }
    if (!storage) return E_OUTOFMEMORY;
    if (pInitialData) {
      // An early return here frees the storage through its unique_ptr, and *ppTexture2D is still
      // null.
      if (const HRESULT hr = CopyInitialData(*storage, pInitialData); FAILED(hr)) return hr;
    }
    *ppTexture2D = new Texture2D(*this, desc, std::move(storage));
    return S_OK;
  } catch (...) {
    // No exception may leave a COM method, so whatever was thrown is reported as lack of memory.
    return E_OUTOFMEMORY;
  }
}

HRESULT Device::openShared(HANDLE hResource, REFIID riid, void** ppResource) {
  if (ppResource == nullptr) return E_INVALIDARG;
  *ppResource = nullptr;
  const auto value = reinterpret_cast<std::uintptr_t>(hResource);
  // The limit makes the narrowing cast below lossless: 0x100000000 would otherwise be cut to 0.
  if (value == 0 || value > 0xFFFFFFFFu) return E_INVALIDARG;  // legacy handles are 32-bit values
  try {
    std::unique_ptr<SharedSurface> surface;
    if (const HRESULT hr = SharedSurface::Open(static_cast<std::uint32_t>(value), &surface); FAILED(hr)) return hr;
    // A reference obtained from `surface`, so every field has to be read before the surface is
    // moved into the storage.
    const SharedSurfaceHeader& header = surface->header();
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = header.width;
    desc.Height = header.height;
    // Mips, slices, samples and usage are not read from the header; they are the only values
    // CheckTextureDesc accepts for a shared texture.
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = static_cast<DXGI_FORMAT>(header.format);
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = header.bindFlags & kTextureBindFlags;
    desc.MiscFlags = D3D11_RESOURCE_MISC_SHARED;
    std::unique_ptr<TextureStorage> storage =
        TextureStorage::CreateShared(std::move(surface), desc, *FindFormat(desc.Format));
    if (!storage) return E_OUTOFMEMORY;
    // Plain new throws on failure, and the handler below turns that into E_OUTOFMEMORY.
    auto* texture = new Texture2D(*this, desc, std::move(storage));
    // The caller's reference comes from QueryInterface. The Release after it drops the one from
    // construction, which frees the texture if `riid` was refused.
    const HRESULT hr = static_cast<ID3D11Texture2D*>(texture)->QueryInterface(riid, ppResource);
    static_cast<ID3D11Texture2D*>(texture)->Release();
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT Device::OpenSharedResource(HANDLE hResource, REFIID ReturnedInterface, void** ppResource) {
  return openShared(hResource, ReturnedInterface, ppResource);
}

// OpenSharedResource1 takes NT handles only, which this device never makes;
// a legacy handle is refused, as on Direct3D 11.
HRESULT Device::OpenSharedResource1(HANDLE, REFIID, void** ppResource) {
  // The output is cleared although the call always fails, so that the application is not left with
  // a stale pointer.
  if (ppResource) *ppResource = nullptr;
  return E_INVALIDARG;
}

}  // namespace QuorD3D11
