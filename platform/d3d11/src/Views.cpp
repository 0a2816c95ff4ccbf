/*
 * Turns a requested shader resource or render target view into a full description and a ViewRange
 * of mips and slices, and implements the two view objects that carry them. The Resolve functions
 * come first: they check the request against the texture's bind flags, format, mips and slices,
 * and fill in what was left open. The view constructors store the results without checking them
 * again, so a view must be built from resolved values.
 */
#include "Views.h"

#include "Formats.h"

namespace QuorD3D11 {
namespace {

// A Texture2D has a Direct3D and a DXGI side, each with its own IUnknown base; this picks the
// Direct3D one.
ID3D11Resource* AsResource(Texture2D& texture) { return static_cast<ID3D11Texture2D*>(&texture); }

// The view format: UNKNOWN means the texture's own, which must then be typed.
bool ResolveFormat(const Texture2D& texture, DXGI_FORMAT requested, bool renderTarget, DXGI_FORMAT* format) {
  // Both the compatibility with the texture's format and the format's own ability to serve this
  // kind of view must hold. `format` is written only on success.
  const DXGI_FORMAT storage = texture.desc().Format;
  const DXGI_FORMAT view = requested == DXGI_FORMAT_UNKNOWN ? storage : requested;
  if (!ViewFormatAllowed(storage, view)) return false;
  const FormatInfo* info = FindFormat(view);
  if (info == nullptr || !(renderTarget ? info->renderTarget : info->shaderResource)) return false;
  *format = view;
  return true;
}

// MipLevels -1 (all the rest) or a count that fits.
bool ResolveMips(UINT mips, UINT mostDetailed, UINT requested, UINT* count) {
  // This test must come first: it keeps the subtraction below from wrapping. With 10 mips and
  // mostDetailed 3, 7 are available, so -1 yields 7 and a request for 8 fails.
  if (mostDetailed >= mips) return false;
  const UINT available = mips - mostDetailed;
  if (requested == static_cast<UINT>(-1)) {
    *count = available;
    return true;
  }
  if (requested == 0 || requested > available) return false;
  *count = requested;
  return true;
}

// Compares with the slices left rather than adding first and count, which could wrap: first 1 with
// count 0xFFFFFFFF would sum to 0 and seem to fit.
bool SlicesFit(UINT arraySize, UINT first, UINT count) {
  return count != 0 && first < arraySize && count <= arraySize - first;
}

}  // namespace

// Works on local copies and writes `desc` and `range` only at the end, so a failed call leaves
// both untouched.
HRESULT ResolveShaderResourceView(const Texture2D& texture, const D3D11_SHADER_RESOURCE_VIEW_DESC* requested,
                                  D3D11_SHADER_RESOURCE_VIEW_DESC* desc, ViewRange* range) {
  const D3D11_TEXTURE2D_DESC& td = texture.desc();
  if (!(td.BindFlags & D3D11_BIND_SHADER_RESOURCE)) return E_INVALIDARG;
  D3D11_SHADER_RESOURCE_VIEW_DESC d{};
  // No description means the whole texture: its own format, all mips and, for an array, all
  // slices. The zeroed `d` already starts at mip 0 and slice 0.
  if (requested == nullptr) {
    d.Format = DXGI_FORMAT_UNKNOWN;
    if (td.ArraySize == 1) {
      d.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
      d.Texture2D.MipLevels = static_cast<UINT>(-1);
    } else {
      d.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
      d.Texture2DArray.MipLevels = static_cast<UINT>(-1);
      d.Texture2DArray.ArraySize = td.ArraySize;
    }
  } else {
    d = *requested;
  }
  ViewRange r;
  if (!ResolveFormat(texture, d.Format, false, &r.format)) return E_INVALIDARG;
  // Storing the resolved format, and below the resolved mip count, means GetDesc reports real
  // values instead of UNKNOWN or -1.
  d.Format = r.format;
  switch (Raw(d.ViewDimension)) {
    case D3D11_SRV_DIMENSION_TEXTURE2D:
      if (!ResolveMips(td.MipLevels, d.Texture2D.MostDetailedMip, d.Texture2D.MipLevels, &r.mipCount)) {
        return E_INVALIDARG;
      }
      // A plain 2D view names no slices, so firstSlice and sliceCount keep ViewRange's defaults.
      r.firstMip = d.Texture2D.MostDetailedMip;
      d.Texture2D.MipLevels = r.mipCount;
      break;
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
      if (!ResolveMips(td.MipLevels, d.Texture2DArray.MostDetailedMip, d.Texture2DArray.MipLevels, &r.mipCount) ||
          !SlicesFit(td.ArraySize, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize)) {
        return E_INVALIDARG;
      }
      r.firstMip = d.Texture2DArray.MostDetailedMip;
      r.firstSlice = d.Texture2DArray.FirstArraySlice;
      r.sliceCount = d.Texture2DArray.ArraySize;
      d.Texture2DArray.MipLevels = r.mipCount;
      break;
    case D3D11_SRV_DIMENSION_TEXTURECUBE:
      // The texture must have been created as a cube map; the view then spans six slices, one for
      // each face.
      if (!(td.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) ||
          !ResolveMips(td.MipLevels, d.TextureCube.MostDetailedMip, d.TextureCube.MipLevels, &r.mipCount)) {
        return E_INVALIDARG;
      }
      r.firstMip = d.TextureCube.MostDetailedMip;
      r.sliceCount = 6;
      r.cube = true;
      d.TextureCube.MipLevels = r.mipCount;
      break;
    default:
      return E_INVALIDARG;  // buffers, 1D, 3D, multisampled and cube arrays are not offered
  }
  *desc = d;
  *range = r;
  return S_OK;
}

// Follows the same steps as the shader resource version, but a render target view covers exactly
// one mip, so there is no count to resolve and -1 has no special meaning.
HRESULT ResolveRenderTargetView(const Texture2D& texture, const D3D11_RENDER_TARGET_VIEW_DESC* requested,
                                D3D11_RENDER_TARGET_VIEW_DESC* desc, ViewRange* range) {
  const D3D11_TEXTURE2D_DESC& td = texture.desc();
  if (!(td.BindFlags & D3D11_BIND_RENDER_TARGET)) return E_INVALIDARG;
  D3D11_RENDER_TARGET_VIEW_DESC d{};
  if (requested == nullptr) {
    d.Format = DXGI_FORMAT_UNKNOWN;
    // MipSlice and FirstArraySlice stay 0 from the zeroed `d`, so the default view draws to the
    // largest mip, across all slices of an array.
    if (td.ArraySize == 1) {
      d.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    } else {
      d.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
      d.Texture2DArray.ArraySize = td.ArraySize;
    }
  } else {
    d = *requested;
  }
  ViewRange r;
  if (!ResolveFormat(texture, d.Format, true, &r.format)) return E_INVALIDARG;
  d.Format = r.format;
  switch (Raw(d.ViewDimension)) {
    case D3D11_RTV_DIMENSION_TEXTURE2D:
      // Valid mips run from 0 to MipLevels - 1; a texture with one mip accepts only 0.
      if (d.Texture2D.MipSlice >= td.MipLevels) return E_INVALIDARG;
      r.firstMip = d.Texture2D.MipSlice;
      break;
    case D3D11_RTV_DIMENSION_TEXTURE2DARRAY:
      if (d.Texture2DArray.MipSlice >= td.MipLevels ||
          !SlicesFit(td.ArraySize, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize)) {
        return E_INVALIDARG;
      }
      r.firstMip = d.Texture2DArray.MipSlice;
      r.firstSlice = d.Texture2DArray.FirstArraySlice;
      r.sliceCount = d.Texture2DArray.ArraySize;
      break;
    default:
      return E_INVALIDARG;
  }
  *desc = d;
  *range = r;
  return S_OK;
}

// texture_ and resource_ refer to the same object: the first as the concrete class, the second as
// the interface that GetResource hands out.
ShaderResourceView::ShaderResourceView(Device& device, Texture2D& texture, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                                       const ViewRange& range)
    : DeviceChild(device), texture_(&texture), resource_(AsResource(texture)), desc_(desc), range_(range) {}

// Tries the implementation's own kIid first, then each interface from the most derived down to
// IUnknown. An unknown riid clears the caller's pointer before failing.
HRESULT ShaderResourceView::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11ShaderResourceView>(riid, this, ppvObject) ||
      AnswerAs<ID3D11View>(riid, this, ppvObject) || AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) ||
      AnswerAs<IUnknown>(riid, this, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

void ShaderResourceView::GetResource(ID3D11Resource** ppResource) {
  if (ppResource) *ppResource = resource_.share();
}

// Gives the resolved description, which can differ from the one the application asked with.
void ShaderResourceView::GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc) {
  if (pDesc) *pDesc = desc_;
}

// Takes `desc` and `range` as ResolveRenderTargetView left them; they should come from the same
// call, since nothing here compares them.
RenderTargetView::RenderTargetView(Device& device, Texture2D& texture, const D3D11_RENDER_TARGET_VIEW_DESC& desc,
                                   const ViewRange& range)
    : DeviceChild(device), texture_(&texture), resource_(AsResource(texture)), desc_(desc), range_(range) {}

HRESULT RenderTargetView::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11RenderTargetView>(riid, this, ppvObject) ||
      AnswerAs<ID3D11View>(riid, this, ppvObject) || AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) ||
      AnswerAs<IUnknown>(riid, this, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// A null ppResource is ignored, as the method has no result to report it with.
void RenderTargetView::GetResource(ID3D11Resource** ppResource) {
  if (ppResource) *ppResource = resource_.share();
}

void RenderTargetView::GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* pDesc) {
  if (pDesc) *pDesc = desc_;
}

}  // namespace QuorD3D11
