// Texels of the formats wider than 8 bits per channel that a host's eye
// textures come in (half and single floats, 16-bit and 10-bit UNORM, the
// packed 11/11/10-bit floats), read as the rasteriser's 8.8 colours. The
// pipeline behind the sampler is fixed point in [0, 1], so values are clamped
// there when they are read (negative and NaN as 0, above 1 as 1); for the
// 8-bit targets every draw here writes, that is the store's own clamp, except
// where linear filtering mixes a texel above 1 with its neighbours.
// Channels a format lacks read as Direct3D reads them: 0 for green and blue,
// 1 for alpha.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QuorD3D11::Raster {

enum class WideKind { None, Rgba16Float, Rgba16Unorm, Rgb10A2Unorm, Rg11B10Float, Rgba32Float, Rgb32Float, Rg32Float,
                      R32Float, R32FloatX8X24 };

// The kind of a view format, None for formats that are not wide.
WideKind WideKindOf(std::uint32_t format);
std::uint32_t WideTexelBytes(WideKind kind);

// One texel as four 8.8 values.
void DecodeWide(WideKind kind, const std::uint8_t* texel, std::uint32_t out[4]);

// `count` texels as 8-bit pixels, RGBA or (bgra) BGRA: each channel the 8.8
// value of DecodeWide rounded as the output merger's store rounds it.
void DecodeWideRow(WideKind kind, const std::uint8_t* texels, std::uint32_t count, bool bgra, std::uint8_t* out);

}  // namespace QuorD3D11::Raster
