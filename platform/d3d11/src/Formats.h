// What the device knows about each DXGI format it stores: the size of a
// block (one texel, or a 4x4 block for block-compressed formats), the family
// of formats that share one memory layout (a typeless format and the typed
// formats that view it), and what views it may be bound as.
#pragma once

#include <dxgi.h>

#include <cstdint>

namespace QuorD3D11 {

struct FormatInfo {
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  std::uint32_t blockBytes = 0;  // bytes per texel, or per 4x4 block
  std::uint32_t blockSize = 1;   // 1, or 4 for block compression
  DXGI_FORMAT family = DXGI_FORMAT_UNKNOWN;  // the typeless format of the group
  bool typeless = false;        // a storage format that no view may use
  bool shaderResource = false;  // a valid shader-resource view format
  bool renderTarget = false;    // a valid render-target view format
};

// Null for a format this device cannot store in a texture.
const FormatInfo* FindFormat(DXGI_FORMAT format);

// Bytes of one row of blocks and number of block rows of a level.
std::uint32_t RowBytes(const FormatInfo& info, std::uint32_t width);
std::uint32_t BlockRows(const FormatInfo& info, std::uint32_t height);

// Whether a view of `viewFormat` may look at storage of `storageFormat`: the
// same family, and the same format unless the storage is typeless.
bool ViewFormatAllowed(DXGI_FORMAT storageFormat, DXGI_FORMAT viewFormat);

// Writes one texel of `info`'s format holding the colour (as a render target
// clear does: UNORM clamped and rounded, sRGB encoded, integers converted).
// Returns false for formats that cannot be cleared.
bool EncodeColour(const FormatInfo& info, const float rgba[4], std::uint8_t* texel);

// Index buffers: DXGI_FORMAT_R16_UINT and DXGI_FORMAT_R32_UINT.
bool IsIndexFormat(DXGI_FORMAT format);

// Bytes of one vertex element of an input layout, 0 for formats not usable.
std::uint32_t VertexElementBytes(DXGI_FORMAT format);

}  // namespace QuorD3D11
