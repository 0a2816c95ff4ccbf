/*
 * Merges a span of 8.8 colours into a row of the render target. The constructor boils format and
 * blend state down to a layout, an sRGB flag and two shortcuts: direct_, published through
 * Direct(), and standardAlphaBlend_, used by WriteSpan. WriteSpan either runs whole 32-bit pixels
 * through the vectorisable loops or takes one pixel at a time through ReadDestination, Blend
 * (which gets its weights from Factor) and Store. Weights run to 65536, so a product returns to
 * 8.8 by a rounded shift of 16.
 */
#include "OutputMerger.h"

#include <cstring>

#include "ColorConversion.h"

namespace QuorD3D11::Raster {
namespace {

// These must keep the D3D11_BLEND numbers, because BlendState carries them untranslated. Values
// not listed end in Factor's default case.
enum : std::uint32_t {
  BlendZero = 1,
  BlendOne = 2,
  BlendSrcColor = 3,
  BlendInvSrcColor = 4,
  BlendSrcAlpha = 5,
  BlendInvSrcAlpha = 6,
  BlendDestAlpha = 7,
  BlendInvDestAlpha = 8,
  BlendDestColor = 9,
  BlendInvDestColor = 10,
  BlendSrcAlphaSat = 11,
  BlendBlendFactor = 14,
  BlendInvBlendFactor = 15,
};

enum : std::uint32_t { OpAdd = 1, OpSubtract = 2, OpRevSubtract = 3, OpMin = 4, OpMax = 5 };

constexpr std::uint32_t Unit16 = 65536;

std::uint32_t Clamp88(std::int64_t value) {
  return value < 0 ? 0 : (value > One88 ? One88 : static_cast<std::uint32_t>(value));
}

}  // namespace

OutputMerger::OutputMerger(const Surface& target, const BlendState& blend, const float blendFactor[4])
    : target_(target), blend_(blend) {
  // Typeless formats are handled as UNORM, without the sRGB curve. An unlisted format leaves
  // Layout::None and so Writable() false; test that before drawing, as BytesPerPixel() still
  // answers 4.
  switch (target.format) {
    case Format::R8G8B8A8Typeless:
    case Format::R8G8B8A8Unorm: layout_ = Layout::Rgba8; break;
    case Format::R8G8B8A8UnormSrgb: layout_ = Layout::Rgba8; srgb_ = true; break;
    case Format::B8G8R8A8Typeless:
    case Format::B8G8R8A8Unorm: layout_ = Layout::Bgra8; break;
    case Format::B8G8R8A8UnormSrgb: layout_ = Layout::Bgra8; srgb_ = true; break;
    case Format::R8Unorm: layout_ = Layout::R8; break;
    default: layout_ = Layout::None; break;
  }
  for (int c = 0; c < 4; ++c) {
    factor88_[c] = FloatTo88(blendFactor[c]);
  }
  standardAlphaBlend_ = blend.blendEnable && blend.srcBlend == BlendSrcAlpha && blend.destBlend == BlendInvSrcAlpha &&
                        blend.blendOp == OpAdd && blend.srcBlendAlpha == BlendOne &&
                        blend.destBlendAlpha == BlendOne && blend.blendOpAlpha == OpMax;
  // MIN and MAX ignore their factors.
  const bool colorAlphaBlend =
      blend.srcBlend == BlendSrcAlpha && blend.destBlend == BlendInvSrcAlpha && blend.blendOp == OpAdd;
  const bool overAlpha =
      blend.srcBlendAlpha == BlendOne && blend.destBlendAlpha == BlendInvSrcAlpha && blend.blendOpAlpha == OpAdd;
  // A direct merge replaces whole pixels with plain integer arithmetic, which rules out sRGB
  // bytes, a partial write mask and the one-channel target. Under MAX the alpha factors have no
  // effect, so BlendMaxAlpha accepts any, whereas standardAlphaBlend_ insists on ONE and ONE.
  if ((layout_ == Layout::Rgba8 || layout_ == Layout::Bgra8) && !srgb_ && blend.renderTargetWriteMask == 0x0F) {
    if (!blend.blendEnable) {
      direct_ = DirectMerge::Store;
    } else if (colorAlphaBlend && blend.blendOpAlpha == OpMax) {
      direct_ = DirectMerge::BlendMaxAlpha;
    } else if (colorAlphaBlend && overAlpha) {
      direct_ = DirectMerge::BlendOverAlpha;
    }
  }
}

void OutputMerger::ReadDestination(const std::uint8_t* p, std::uint32_t out[4]) const {
  if (layout_ == Layout::R8) {
    // Channels the target lacks read as 0, alpha as 1.
    out[0] = static_cast<std::uint32_t>(p[0]) << 8;
    out[1] = 0;
    out[2] = 0;
    out[3] = One88;
    return;
  }
  const std::uint8_t r = layout_ == Layout::Bgra8 ? p[2] : p[0];
  const std::uint8_t b = layout_ == Layout::Bgra8 ? p[0] : p[2];
  // Colour is decoded before blending so that the mix happens in linear light, and Store encodes
  // it again. Alpha has no curve in either direction.
  if (srgb_) {
    out[0] = SrgbToLinear88(r);
    out[1] = SrgbToLinear88(p[1]);
    out[2] = SrgbToLinear88(b);
  } else {
    out[0] = static_cast<std::uint32_t>(r) << 8;
    out[1] = static_cast<std::uint32_t>(p[1]) << 8;
    out[2] = static_cast<std::uint32_t>(b) << 8;
  }
  out[3] = static_cast<std::uint32_t>(p[3]) << 8;
}

void OutputMerger::Store(std::uint8_t* p, const std::uint32_t v[4]) const {
  // Mask bits stand for R, G, B, A in that order, not for byte positions: in a BGRA target bit 0
  // guards p[2]. A masked channel's byte is left untouched.
  const std::uint8_t mask = blend_.renderTargetWriteMask;
  if (layout_ == Layout::R8) {
    if (mask & 1) {
      p[0] = To8(v[0]);
    }
    return;
  }
  std::uint8_t rgb[3];
  for (int c = 0; c < 3; ++c) {
    rgb[c] = srgb_ ? LinearToSrgb8(v[c]) : To8(v[c]);
  }
  const int ri = layout_ == Layout::Bgra8 ? 2 : 0;
  const int bi = layout_ == Layout::Bgra8 ? 0 : 2;
  if (mask & 1) {
    p[ri] = rgb[0];
  }
  if (mask & 2) {
    p[1] = rgb[1];
  }
  if (mask & 4) {
    p[bi] = rgb[2];
  }
  if (mask & 8) {
    p[3] = To8(v[3]);
  }
}

// Returns the weight for one channel on a scale where 65536 is 1. The colour factors read the
// channel being blended, so used for alpha they act as the alpha factors do.
std::uint32_t OutputMerger::Factor(std::uint32_t factor, int channel, const std::uint32_t src[4],
                                   const std::uint32_t dst[4]) const {
  const bool alpha = channel == 3;
  switch (factor) {
    case BlendZero: return 0;
    case BlendOne: return Unit16;
    case BlendSrcColor: return Weight16(src[channel]);
    case BlendInvSrcColor: return Unit16 - Weight16(src[channel]);
    case BlendSrcAlpha: return Weight16(src[3]);
    case BlendInvSrcAlpha: return Unit16 - Weight16(src[3]);
    case BlendDestAlpha: return Weight16(dst[3]);
    case BlendInvDestAlpha: return Unit16 - Weight16(dst[3]);
    case BlendDestColor: return Weight16(dst[channel]);
    case BlendInvDestColor: return Unit16 - Weight16(dst[channel]);
    case BlendSrcAlphaSat: {
      if (alpha) {
        return Unit16;
      }
      // The subtraction is unsigned, so destination alpha must not exceed One88; ReadDestination
      // keeps to that.
      const std::uint32_t inv = One88 - dst[3];
      return Weight16(src[3] < inv ? src[3] : inv);
    }
    case BlendBlendFactor: return Weight16(factor88_[channel]);
    case BlendInvBlendFactor: return Unit16 - Weight16(factor88_[channel]);
    default: return 0;  // dual-source factors: no second output here
  }
}

void OutputMerger::Blend(const std::uint32_t src[4], const std::uint32_t dst[4], std::uint32_t out[4]) const {
  for (int c = 0; c < 4; ++c) {
    const bool alpha = c == 3;
    const std::uint32_t op = alpha ? blend_.blendOpAlpha : blend_.blendOp;
    if (op == OpMin) {
      out[c] = src[c] < dst[c] ? src[c] : dst[c];
      continue;
    }
    if (op == OpMax) {
      out[c] = src[c] > dst[c] ? src[c] : dst[c];
      continue;
    }
    // A full channel times a full weight, 65280 * 65536, already overflows a signed 32-bit
    // integer, and the subtract operations can go below zero, hence 64 signed bits.
    const std::int64_t s =
        static_cast<std::int64_t>(src[c]) * Factor(alpha ? blend_.srcBlendAlpha : blend_.srcBlend, c, src, dst);
    const std::int64_t d =
        static_cast<std::int64_t>(dst[c]) * Factor(alpha ? blend_.destBlendAlpha : blend_.destBlend, c, src, dst);
    const std::int64_t sum = op == OpSubtract ? s - d : (op == OpRevSubtract ? d - s : s + d);
    // Rounds to nearest, then clamps: ONE + ONE on 40000 and 40000 gives 80000, which is cut to
    // One88, and a negative difference becomes 0.
    out[c] = Clamp88((sum + 32768) >> 16);
  }
}

namespace {

// The module's alpha blend state on 8-bit RGBA or BGRA pixels:
// colour = s * a + d * (1 - a), alpha = max(s, d).
QUOR_RASTER_INLINE void BlendAlphaLoop(const SpanColors& s, std::uint32_t count, bool bgra, std::uint32_t* pixels) {
  const int rs = bgra ? 16 : 0;
  const int bs = bgra ? 0 : 16;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t d = pixels[i];
    const std::uint32_t sa = s.c[3][i];
    // Scales 8.8 alpha to a weight. For alpha byte 128, sa is 32768, a is 32896 and inv is 32640;
    // white over black then gives r = (65280 * 32896 + 32768) >> 16 = 32768, stored as 128.
    const std::uint32_t a = (sa * 257 + 128) >> 8;  // Weight16
    const std::uint32_t inv = Unit16 - a;
    // Fits in 32 unsigned bits because the two weights add up to 65536: with channels up to 65280
    // the sum is at most 65280 * 65536 + 32768. This holds only while sa is no more than 65280; a
    // larger one could make inv wrap.
    const std::uint32_t r = (s.c[0][i] * a + (((d >> rs) & 255) << 8) * inv + 32768) >> 16;
    const std::uint32_t g = (s.c[1][i] * a + (((d >> 8) & 255) << 8) * inv + 32768) >> 16;
    const std::uint32_t b = (s.c[2][i] * a + (((d >> bs) & 255) << 8) * inv + 32768) >> 16;
    const std::uint32_t da = (d >> 24) << 8;
    const std::uint32_t al = sa > da ? sa : da;
    pixels[i] = ((r + 128) >> 8) << rs | ((g + 128) >> 8) << 8 | ((b + 128) >> 8) << bs | ((al + 128) >> 8) << 24;
  }
}

QUOR_RASTER_INLINE void StoreLoop(const SpanColors& s, std::uint32_t count, bool bgra, std::uint32_t* pixels) {
  const int rs = bgra ? 16 : 0;
  const int bs = bgra ? 0 : 16;
  for (std::uint32_t i = 0; i < count; ++i) {
    pixels[i] = ((s.c[0][i] + 128u) >> 8) << rs | ((s.c[1][i] + 128u) >> 8) << 8 | ((s.c[2][i] + 128u) >> 8) << bs |
                ((s.c[3][i] + 128u) >> 8) << 24;
  }
}

// The loop bodies are forced inline so that each wrapper compiles its own copy for its own
// instruction set. The arithmetic is integer, so both builds store the same pixels.
void BlendAlphaBaseline(const SpanColors& s, std::uint32_t count, bool bgra, std::uint32_t* pixels) {
  BlendAlphaLoop(s, count, bgra, pixels);
}
void StoreBaseline(const SpanColors& s, std::uint32_t count, bool bgra, std::uint32_t* pixels) {
  StoreLoop(s, count, bgra, pixels);
}
#if QUOR_RASTER_AVX2
// Call only after RasterHasAvx2() has returned true; a processor without AVX2 would fault on these
// instructions.
QUOR_RASTER_TARGET_AVX2 void BlendAlphaAvx2(const SpanColors& s, std::uint32_t count, bool bgra,
                                            std::uint32_t* pixels) {
  BlendAlphaLoop(s, count, bgra, pixels);
}
QUOR_RASTER_TARGET_AVX2 void StoreAvx2(const SpanColors& s, std::uint32_t count, bool bgra, std::uint32_t* pixels) {
  StoreLoop(s, count, bgra, pixels);
}
#endif

}  // namespace

// Nothing is clipped here: the span must lie inside the target, and count must not exceed MaxSpan,
// the length of the scratch arrays.
void OutputMerger::WriteSpan(std::int32_t x, std::int32_t y, std::uint32_t count, SpanScratch& scratch) const {
  const SpanColors& colors = scratch.colors;
  const std::uint32_t bpp = BytesPerPixel();
  std::uint8_t* row = target_.data + static_cast<std::size_t>(y) * target_.rowPitch + static_cast<std::size_t>(x) * bpp;
  const bool plainStore = !srgb_ && blend_.renderTargetWriteMask == 0x0F && layout_ != Layout::R8;
  if (plainStore && (standardAlphaBlend_ || !blend_.blendEnable)) {
    // Whole 32-bit pixels through an aligned scratch row: target rows need
    // not be 4-byte aligned.
    std::uint32_t* pixels = scratch.pixels;
    const bool bgra = layout_ == Layout::Bgra8;
    // Only blending needs the old pixels. A plain store overwrites all 32 bits of each one, so the
    // read is skipped.
    if (standardAlphaBlend_) {
      std::memcpy(pixels, row, 4 * static_cast<std::size_t>(count));
    }
#if QUOR_RASTER_AVX2
    const bool avx2 = RasterHasAvx2();
#else
    const bool avx2 = false;
#endif
    if (standardAlphaBlend_) {
#if QUOR_RASTER_AVX2
      avx2 ? BlendAlphaAvx2(colors, count, bgra, pixels) : BlendAlphaBaseline(colors, count, bgra, pixels);
#else
      BlendAlphaBaseline(colors, count, bgra, pixels);
#endif
    } else {
#if QUOR_RASTER_AVX2
      avx2 ? StoreAvx2(colors, count, bgra, pixels) : StoreBaseline(colors, count, bgra, pixels);
#else
      StoreBaseline(colors, count, bgra, pixels);
#endif
    }
    (void)avx2;
    std::memcpy(row, pixels, 4 * static_cast<std::size_t>(count));
    return;
  }
  // The general route, for R8, sRGB, partial masks and other blend equations. Without blending the
  // destination is not read, yet masked channels survive because Store skips their bytes.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t* p = row + static_cast<std::size_t>(i) * bpp;
    const std::uint32_t src[4] = {colors.c[0][i], colors.c[1][i], colors.c[2][i], colors.c[3][i]};
    if (!blend_.blendEnable) {
      Store(p, src);
      continue;
    }
    std::uint32_t dst[4];
    ReadDestination(p, dst);
    std::uint32_t out[4];
    Blend(src, dst, out);
    Store(p, out);
  }
}

}  // namespace QuorD3D11::Raster
