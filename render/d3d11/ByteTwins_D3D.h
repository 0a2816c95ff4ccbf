// Textures that hold the bytes of a host's sRGB textures as UNORM, one per
// size and format, made on first use and kept for the backend's life.
//
// An sRGB eye holds display values, as an 8-bit UNORM eye of the same scene
// does, and the shared textures the compositor shows are 8-bit UNORM: its
// bytes must arrive unchanged. Sampling the sRGB texture itself would decode
// them to linear values, which the shared texture would then show as far too
// dark. A typed texture cannot be viewed through another format, but it can
// be copied to one of its family, so the pass copies an sRGB texture into its
// twin and samples that.
#pragma once

#include <d3d11.h>

#include <map>
#include <tuple>

#include "render/d3d11/ComPtr.h"

namespace Quor {

class ByteTwins_D3D {
 public:
  struct Twin {
    ComPtr<ID3D11Texture2D> texture;
    ComPtr<ID3D11ShaderResourceView> view;
  };

  // The UNORM format with the bytes of an sRGB one; DXGI_FORMAT_UNKNOWN for
  // any other format.
  static DXGI_FORMAT UnormOf(DXGI_FORMAT format) noexcept;

  // The twin of a width x height texture of `unorm`, made on first use
  // ("CreateTexture2D", "CreateResourceView").
  const Twin& get(ID3D11Device* device, UINT width, UINT height, DXGI_FORMAT unorm);

 private:
  std::map<std::tuple<UINT, UINT, DXGI_FORMAT>, Twin> twins_;
};

}  // namespace Quor
