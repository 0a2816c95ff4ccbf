#include "SpanShader.h"

#include <cmath>

#include "PixelPrograms.h"

namespace QuorD3D11::Raster {
namespace {

void ShadeColor(const SetupTriangle& t, std::uint32_t count, std::uint16_t* rgba) {
  for (std::uint32_t i = 0; i < count; ++i) {
    for (int c = 0; c < 4; ++c) {
      rgba[4 * i + c] = static_cast<std::uint16_t>(t.color88[c]);
    }
  }
}

// Bilinear RGBA8/BGRA8 without addressing: every texel of the span lies
// inside the texture.
template <bool Bgra>
void ShadeInsideLinear(const SetupTriangle& t, const Surface& surface, const TexelSpan& span, std::uint32_t count,
                       std::uint16_t* rgba) {
  const std::uint8_t* base = surface.data;
  const std::size_t pitch = surface.rowPitch;
  const std::uint32_t k0 = t.color16[Bgra ? 2 : 0];
  const std::uint32_t k1 = t.color16[1];
  const std::uint32_t k2 = t.color16[Bgra ? 0 : 2];
  const std::uint32_t k3 = t.color16[3];
  const std::uint32_t k[4] = {k0, k1, k2, k3};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int64_t s = TexelAt(span.s, span.ds, i);
    const std::int64_t tt = TexelAt(span.t, span.dt, i);
    const auto fx = static_cast<std::uint32_t>(s & 255);
    const auto fy = static_cast<std::uint32_t>(tt & 255);
    const std::uint8_t* p = base + static_cast<std::size_t>(tt >> 8) * pitch + 4 * static_cast<std::size_t>(s >> 8);
    const std::uint8_t* q = p + pitch;
    std::uint32_t out[4];
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t top = (p[c] * (256 - fx) + p[4 + c] * fx) << 8;
      const std::uint32_t bottom = (q[c] * (256 - fx) + q[4 + c] * fx) << 8;
      const std::uint32_t texel = (top * (256 - fy) + bottom * fy + 32768) >> 16;
      out[c] = (texel * k[c] + 32768) >> 16;
    }
    std::uint16_t* o = rgba + 4 * i;
    o[0] = static_cast<std::uint16_t>(out[Bgra ? 2 : 0]);
    o[1] = static_cast<std::uint16_t>(out[1]);
    o[2] = static_cast<std::uint16_t>(out[Bgra ? 0 : 2]);
    o[3] = static_cast<std::uint16_t>(out[3]);
  }
}

void ShadeTextureAffine(const SetupTriangle& t, const TextureSampler& sampler, std::int32_t x0, std::int32_t y,
                        std::uint32_t count, std::uint16_t* rgba) {
  const TexelSpan span = TexelStepping(t, sampler, x0, y);
  const Surface& surface = *sampler.Source();
  const bool rgba8 = surface.format == Format::R8G8B8A8Unorm || surface.format == Format::R8G8B8A8Typeless;
  const bool bgra8 = surface.format == Format::B8G8R8A8Unorm || surface.format == Format::B8G8R8A8Typeless;
  if (t.linear && (rgba8 || bgra8) && !surface.cube && count > 0) {
    // The coordinates are linear along the span, so its two ends bound all
    // four texels of every pixel.
    const std::int64_t s0 = TexelAt(span.s, span.ds, 0);
    const std::int64_t s1 = TexelAt(span.s, span.ds, count - 1);
    const std::int64_t t0 = TexelAt(span.t, span.dt, 0);
    const std::int64_t t1 = TexelAt(span.t, span.dt, count - 1);
    const std::int64_t maxS = (static_cast<std::int64_t>(sampler.Width()) - 1) * 256;
    const std::int64_t maxT = (static_cast<std::int64_t>(sampler.Height()) - 1) * 256;
    // s < maxS keeps s + 1 texel inside; the last column and row are handled
    // by the general loop.
    if (s0 >= 0 && s1 >= 0 && s0 < maxS && s1 < maxS && t0 >= 0 && t1 >= 0 && t0 < maxT && t1 < maxT) {
      if (rgba8) {
        ShadeInsideLinear<false>(t, surface, span, count, rgba);
      } else {
        ShadeInsideLinear<true>(t, surface, span, count, rgba);
      }
      return;
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    Texel88 texel;
    sampler.SampleFixed(TexelAt(span.s, span.ds, i), TexelAt(span.t, span.dt, i), t.linear, texel);
    for (int c = 0; c < 4; ++c) {
      rgba[4 * i + c] = static_cast<std::uint16_t>((texel.c[c] * t.color16[c] + 32768) >> 16);
    }
  }
}

void ShadeGeneric(const SetupTriangle& t, QuorShaderPrograms::Program program, const TextureSampler& sampler,
                  std::int32_t x0, std::int32_t y, std::uint32_t count, std::uint16_t* rgba) {
  const double py = y + 0.5;
  for (std::uint32_t i = 0; i < count; ++i) {
    const double px = x0 + i + 0.5;
    PixelInput in;
    const double q = t.affine ? 1.0 : t.At(t.invW, px, py);
    for (int v = 0; v < 16; ++v) {
      in.t[v / 4][v % 4] = static_cast<float>(t.At(t.varyings[v], px, py) / q);
    }
    std::uint32_t out[4];
    RunPixelProgram(program, in, sampler, t.linear, out);
    for (int c = 0; c < 4; ++c) {
      rgba[4 * i + c] = static_cast<std::uint16_t>(out[c]);
    }
  }
}

}  // namespace

TexelSpan TexelStepping(const SetupTriangle& t, const TextureSampler& sampler, std::int32_t x0, std::int32_t y) {
  const double px = x0 + 0.5;
  const double py = y + 0.5;
  const double w = sampler.Width();
  const double h = sampler.Height();
  constexpr double Steps = 256.0 * 16777216.0;  // 1/256 texel, then 24 more bits
  TexelSpan span;
  span.s = std::llround((t.At(t.varyings[0], px, py) * w * 256.0 - 128.0) * 16777216.0);
  span.t = std::llround((t.At(t.varyings[1], px, py) * h * 256.0 - 128.0) * 16777216.0);
  span.ds = std::llround(t.varyings[0].dx * w * Steps);
  span.dt = std::llround(t.varyings[1].dx * h * Steps);
  return span;
}

void ShadeSpan(const SetupTriangle& t, QuorShaderPrograms::Program program, const TextureSampler& sampler,
               std::int32_t x0, std::int32_t y, std::uint32_t count, std::uint16_t* rgba) {
  switch (t.mode) {
    case ShadeMode::Color: ShadeColor(t, count, rgba); return;
    case ShadeMode::TextureAffine: ShadeTextureAffine(t, sampler, x0, y, count, rgba); return;
    case ShadeMode::Generic: ShadeGeneric(t, program, sampler, x0, y, count, rgba); return;
  }
}

}  // namespace QuorD3D11::Raster
