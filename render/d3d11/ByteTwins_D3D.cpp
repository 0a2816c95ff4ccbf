/*
 * Maps sRGB formats to their UNORM counterparts and keeps one sampleable texture with its view for
 * each size and format.
 */
#include "render/d3d11/ByteTwins_D3D.h"

#include "render/d3d11/HResultCheck.h"

namespace Quor {

DXGI_FORMAT ByteTwins_D3D::UnormOf(DXGI_FORMAT format) noexcept {
  switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB: return DXGI_FORMAT_R8G8B8A8_UNORM;
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: return DXGI_FORMAT_B8G8R8A8_UNORM;
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB: return DXGI_FORMAT_B8G8R8X8_UNORM;
    // UNKNOWN means that the format has no twin, so it must not be passed on to get().
    default: return DXGI_FORMAT_UNKNOWN;
  }
}

// The key leaves out the device, so one cache must serve one device. The returned reference
// survives later insertions, because map nodes do not move.
const ByteTwins_D3D::Twin& ByteTwins_D3D::get(ID3D11Device* device, UINT width, UINT height, DXGI_FORMAT unorm) {
  const auto key = std::make_tuple(width, height, unorm);
  if (auto found = twins_.find(key); found != twins_.end()) return found->second;
  Twin twin;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = unorm;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  CheckHResult(device->CreateTexture2D(&desc, nullptr, twin.texture.put()), "CreateTexture2D");
  D3D11_SHADER_RESOURCE_VIEW_DESC view{};
  view.Format = unorm;
  view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  view.Texture2D.MostDetailedMip = 0;
  view.Texture2D.MipLevels = 1;
  CheckHResult(device->CreateShaderResourceView(twin.texture.get(), &view, twin.view.put()), "CreateResourceView");
  if (!twin.view) ThrowHResult(E_FAIL, "CreateResourceView");
  // The twin enters the map only once both objects exist, so a failed creation throws and the next
  // call tries again.
  return twins_.emplace(key, std::move(twin)).first->second;
}

}  // namespace Quor
