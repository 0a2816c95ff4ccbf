/*
 * Checks the blend, rasterizer and sampler descriptions that an application passes in, before a
 * state object is built from them. The checks keep no state and change nothing: each returns false
 * at the first field it rejects. Enum fields are compared as raw integers, because a caller can
 * store a number that matches no enumerator.
 */
#include "States.h"

#include <cmath>

namespace QuorD3D11 {
namespace {

// Lists the accepted factors one by one, since the enum has gaps. With `alpha` set, factors that
// read a colour are refused, so SRC_COLOR passes as SrcBlend but fails as SrcBlendAlpha.
bool ValidBlend(std::uint32_t blend, bool alpha) {
  switch (blend) {
    case D3D11_BLEND_ZERO:
    case D3D11_BLEND_ONE:
    case D3D11_BLEND_SRC_ALPHA:
    case D3D11_BLEND_INV_SRC_ALPHA:
    case D3D11_BLEND_DEST_ALPHA:
    case D3D11_BLEND_INV_DEST_ALPHA:
    case D3D11_BLEND_SRC_ALPHA_SAT:
    case D3D11_BLEND_BLEND_FACTOR:
    case D3D11_BLEND_INV_BLEND_FACTOR:
    case D3D11_BLEND_SRC1_ALPHA:
    case D3D11_BLEND_INV_SRC1_ALPHA:
      return true;
    case D3D11_BLEND_SRC_COLOR:
    case D3D11_BLEND_INV_SRC_COLOR:
    case D3D11_BLEND_DEST_COLOR:
    case D3D11_BLEND_INV_DEST_COLOR:
    case D3D11_BLEND_SRC1_COLOR:
    case D3D11_BLEND_INV_SRC1_COLOR:
      return !alpha;  // the alpha factors take no colour
    default:
      return false;
  }
}

// The operations run from 1 (ADD) to 5 (MAX) without gaps, so two comparisons are enough; a zero
// left in the field fails.
bool ValidOp(std::uint32_t op) { return op >= D3D11_BLEND_OP_ADD && op <= D3D11_BLEND_OP_MAX; }

bool ValidAddress(std::uint32_t mode) {
  return mode >= D3D11_TEXTURE_ADDRESS_WRAP && mode <= D3D11_TEXTURE_ADDRESS_MIRROR_ONCE;
}

}  // namespace

bool ValidBlendDesc(const D3D11_BLEND_DESC& desc) {
  // Without independent blending only target 0 is examined, so the other seven entries may hold
  // anything.
  const int targets = desc.IndependentBlendEnable ? 8 : 1;
  for (int i = 0; i < targets; ++i) {
    const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[i];
    if (rt.RenderTargetWriteMask > D3D11_COLOR_WRITE_ENABLE_ALL) return false;
    // The write mask above is checked even when blending is off, but the factors and operations
    // are not: a zeroed target passes although 0 is no valid factor.
    if (!rt.BlendEnable) continue;
    if (!ValidBlend(Raw(rt.SrcBlend), false) || !ValidBlend(Raw(rt.DestBlend), false) || !ValidOp(Raw(rt.BlendOp)) ||
        !ValidBlend(Raw(rt.SrcBlendAlpha), true) || !ValidBlend(Raw(rt.DestBlendAlpha), true) ||
        !ValidOp(Raw(rt.BlendOpAlpha))) {
      return false;
    }
  }
  return true;
}

bool ValidRasterizerDesc(const D3D11_RASTERIZER_DESC& desc) {
  const std::uint32_t fill = Raw(desc.FillMode), cull = Raw(desc.CullMode);
  // Only NaN is refused in the two bias floats; infinities pass.
  return (fill == D3D11_FILL_SOLID || fill == D3D11_FILL_WIREFRAME) && cull >= D3D11_CULL_NONE &&
         cull <= D3D11_CULL_BACK && !std::isnan(desc.DepthBiasClamp) &&
         !std::isnan(desc.SlopeScaledDepthBias);
}

bool ValidSamplerDesc(const D3D11_SAMPLER_DESC& desc) {
  const std::uint32_t filter = Raw(desc.Filter);
  // The filter values are not contiguous, so a range check would let undefined ones through. The
  // minimum and maximum reduction filters end in the default case.
  switch (filter) {
    case D3D11_FILTER_MIN_MAG_MIP_POINT:
    case D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR:
    case D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT:
    case D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_MIN_MAG_MIP_LINEAR:
    case D3D11_FILTER_ANISOTROPIC:
    case D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT:
    case D3D11_FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR:
    case D3D11_FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT:
    case D3D11_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR:
    case D3D11_FILTER_COMPARISON_ANISOTROPIC:
      break;
    default:
      return false;
  }
  const bool anisotropic = filter == D3D11_FILTER_ANISOTROPIC || filter == D3D11_FILTER_COMPARISON_ANISOTROPIC;
  // Anisotropic filters need 1 to 16. The next line lets the others also have 0, which they do not
  // use.
  if (anisotropic && (desc.MaxAnisotropy < 1 || desc.MaxAnisotropy > 16)) return false;
  if (desc.MaxAnisotropy > 16) return false;
  // Bit 0x80 marks the comparison filters: ANISOTROPIC is 0x55 and COMPARISON_ANISOTROPIC 0xD5.
  // Without it ComparisonFunc is ignored, whatever it holds.
  const bool comparison = (filter & 0x80) != 0;
  const std::uint32_t func = Raw(desc.ComparisonFunc);
  if (comparison && (func < D3D11_COMPARISON_NEVER || func > D3D11_COMPARISON_ALWAYS)) {
    return false;
  }
  return ValidAddress(Raw(desc.AddressU)) && ValidAddress(Raw(desc.AddressV)) && ValidAddress(Raw(desc.AddressW)) &&
         !std::isnan(desc.MipLODBias) && !std::isnan(desc.MinLOD) && !std::isnan(desc.MaxLOD);
}

}  // namespace QuorD3D11
