#include "DirectSpan.h"

#include <cstring>

#include "ColorConversion.h"
#include "SpanShader.h"
#include "WideTexels.h"

#if QUOR_RASTER_AVX2
#include <immintrin.h>
#endif

namespace QuorD3D11::Raster {
namespace {

using Merge = OutputMerger::DirectMerge;
constexpr std::uint32_t Unit16 = 65536;

// One span of pixels in the target's byte order. `weight` holds the colour
// as 1/65536 weights per target byte; Swap exchanges bytes 0 and 2 of the
// texels (RGBA texels into a BGRA target, or the reverse). Each step is the
// general path's: the texel in 8.8, the colour multiply of SpanShader, then
// OutputMerger::Blend and the store's rounding.
//
// Pixels are read and written whole through memcpy (rows need not be 4-byte
// aligned); the compiler turns those into plain vector loads and stores.
template <bool Swap, Merge Mode, bool White>
QUOR_RASTER_INLINE void DirectLoop(const std::uint8_t* texels, std::uint32_t count, const std::uint32_t weight[4],
                                   std::uint8_t* pixels) {
  constexpr int s0 = Swap ? 16 : 0;
  constexpr int s2 = Swap ? 0 : 16;
  const std::uint32_t w0 = weight[0];
  const std::uint32_t w1 = weight[1];
  const std::uint32_t w2 = weight[2];
  const std::uint32_t w3 = weight[3];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t x;
    std::memcpy(&x, texels + 4 * static_cast<std::size_t>(i), 4);
    std::uint32_t c0 = ((x >> s0) & 255) << 8;
    std::uint32_t c1 = ((x >> 8) & 255) << 8;
    std::uint32_t c2 = ((x >> s2) & 255) << 8;
    std::uint32_t c3 = (x >> 24) << 8;
    if constexpr (!White) {
      c0 = (c0 * w0 + 32768) >> 16;
      c1 = (c1 * w1 + 32768) >> 16;
      c2 = (c2 * w2 + 32768) >> 16;
      c3 = (c3 * w3 + 32768) >> 16;
    }
    if constexpr (Mode != Merge::Store) {
      std::uint32_t d;
      std::memcpy(&d, pixels + 4 * static_cast<std::size_t>(i), 4);
      const std::uint32_t a = (c3 * 257 + 128) >> 8;  // Weight16
      const std::uint32_t inv = Unit16 - a;
      const std::uint32_t da = (d >> 24) << 8;
      c0 = (c0 * a + ((d & 255) << 8) * inv + 32768) >> 16;
      c1 = (c1 * a + (((d >> 8) & 255) << 8) * inv + 32768) >> 16;
      c2 = (c2 * a + (((d >> 16) & 255) << 8) * inv + 32768) >> 16;
      if constexpr (Mode == Merge::BlendMaxAlpha) {
        c3 = c3 > da ? c3 : da;
      } else {
        // Below 2^32: c3 * 65536 + da * inv stays within 65280 * 65536 + 2^17.
        const std::uint32_t sum = (c3 * Unit16 + da * inv + 32768) >> 16;
        c3 = sum < One88 ? sum : One88;
      }
    }
    const std::uint32_t out =
        ((c0 + 128) >> 8) | ((c1 + 128) >> 8) << 8 | ((c2 + 128) >> 8) << 16 | ((c3 + 128) >> 8) << 24;
    std::memcpy(pixels + 4 * static_cast<std::size_t>(i), &out, 4);
  }
}

// Both blend modes leave a pixel exactly as it was where the texel's alpha
// is 0 (source weight 0, destination weight one, and the alpha kept or the
// maximum of 0 and itself). Overlays are mostly such texels, so a blended
// span skips runs of eight of them and blends the rest as usual; runs of
// eight keep the loop that blends them a straight vector loop.
template <bool Swap, Merge Mode, bool White>
QUOR_RASTER_INLINE void DirectBlocks(const std::uint8_t* texels, std::uint32_t count, const std::uint32_t* weight,
                                     std::uint8_t* pixels, const RowsAhead& ahead) {
  constexpr std::uint32_t kBlock = 8;
  for (std::uint32_t i = 0; i < count; i += kBlock) {
    const std::uint32_t n = count - i < kBlock ? count - i : kBlock;
    const std::size_t at = 4 * static_cast<std::size_t>(i);
    if (i % 16 == 0) PrefetchAhead(texels, pixels, at, ahead);
    if constexpr (Mode != Merge::Store) {
      std::uint32_t alpha = 0;
      for (std::uint32_t k = 0; k < n; ++k) alpha |= texels[at + 4 * k + 3];
      if (alpha == 0) continue;
    }
    DirectLoop<Swap, Mode, White>(texels + at, n, weight, pixels + at);
  }
}

using Kernel = void (*)(const std::uint8_t*, std::uint32_t, const std::uint32_t*, std::uint8_t*, const RowsAhead&);

template <bool Swap, Merge Mode, bool White>
void DirectBaseline(const std::uint8_t* texels, std::uint32_t count, const std::uint32_t* weight, std::uint8_t* pixels,
                    const RowsAhead& ahead) {
  DirectBlocks<Swap, Mode, White>(texels, count, weight, pixels, ahead);
}

#if QUOR_RASTER_AVX2
template <bool Swap, Merge Mode, bool White>
QUOR_RASTER_TARGET_AVX2 void DirectAvx2(const std::uint8_t* texels, std::uint32_t count, const std::uint32_t* weight,
                                        std::uint8_t* pixels, const RowsAhead& ahead) {
  DirectBlocks<Swap, Mode, White>(texels, count, weight, pixels, ahead);
}

// Four of the eight pixels (bytes 0-7 or 8-15 of each 128-bit half, the
// unpacks' order) in 16-bit lanes, blended and rounded. `sb` and `db` are
// the texels and the target's bytes less 128, as signed bytes; `wa` and
// `wi` hold each pixel's sa and 255 - sa in all four of its bytes.
template <bool High>
QUOR_RASTER_TARGET_AVX2 QUOR_RASTER_INLINE __m256i WhiteBlendHalf(__m256i sb, __m256i db, __m256i wa, __m256i wi,
                                                                  __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i pairs = High ? _mm256_unpackhi_epi8(sb, db) : _mm256_unpacklo_epi8(sb, db);
  const __m256i weights = High ? _mm256_unpackhi_epi8(wa, wi) : _mm256_unpacklo_epi8(wa, wi);
  const __m256i d16 = High ? _mm256_unpackhi_epi8(d, zero) : _mm256_unpacklo_epi8(d, zero);
  // sa * (s - 128) + (255 - sa) * (d - 128) = T - 32640, in [-32640, 32385]:
  // the multiply-add never saturates. 32768 more makes it T + 128, to which
  // d, then (T + d + 128) >> 8, is one sum each, both below 65536.
  const __m256i t =
      _mm256_add_epi16(_mm256_maddubs_epi16(weights, pairs), _mm256_set1_epi16(static_cast<short>(0x8000)));
  const __m256i carry = _mm256_srli_epi16(_mm256_add_epi16(t, d16), 8);
  return _mm256_srli_epi16(_mm256_add_epi16(t, carry), 8);
}

// White texels (the compositor's overlays, the module's blended eyes) on
// 16-bit lanes. With c = s << 8 the weight is a = 257 * sa exactly and
// 65536 - a = 257 * (255 - sa) + 1, so DirectLoop's colour comes out as
// T + ((T + d + 128) >> 8) with T = s * sa + d * (255 - sa), at most 65025:
// exact in 16 bits, and T is one multiply-add of bytes. "Over" alpha is what
// that gives for s = 0, plus sa (saturating: the general path's cap at 1).
// Blocks of eight texels of alpha 0 leave the target as it is (skipped, as
// DirectBlocks does); of alpha 1 they store the texels (the destination's
// weight, 1/65536, never reaches the rounding), which spares reading the
// target there.
template <bool Swap, Merge Mode>
QUOR_RASTER_TARGET_AVX2 void WhiteBlendAvx2(const std::uint8_t* texels, std::uint32_t count,
                                            const std::uint32_t* weight, std::uint8_t* pixels,
                                            const RowsAhead& ahead) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                         10, 9, 8, 11, 14, 13, 12, 15);
  const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                          7, 11, 11, 11, 11, 15, 15, 15, 15);
  const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i signs = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i ones = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i zero = _mm256_setzero_si256();
  std::uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const std::size_t at = 4 * static_cast<std::size_t>(i);
    if (i % 16 == 0) PrefetchAhead(texels, pixels, at, ahead);
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + at));
    if constexpr (Swap) s = _mm256_shuffle_epi8(s, order);
    const __m256i alpha = _mm256_and_si256(s, alphaBytes);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) {
      continue;
    }
    __m256i* out = reinterpret_cast<__m256i*>(pixels + at);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaBytes)) == -1) {
      _mm256_storeu_si256(out, s);
      continue;
    }
    const __m256i d = _mm256_loadu_si256(out);
    const __m256i colour = Mode == Merge::BlendOverAlpha ? _mm256_andnot_si256(alphaBytes, s) : s;
    const __m256i sb = _mm256_xor_si256(colour, signs);
    const __m256i db = _mm256_xor_si256(d, signs);
    const __m256i wa = _mm256_shuffle_epi8(s, spread);
    const __m256i wi = _mm256_xor_si256(wa, ones);
    __m256i r = _mm256_packus_epi16(WhiteBlendHalf<false>(sb, db, wa, wi, d), WhiteBlendHalf<true>(sb, db, wa, wi, d));
    if constexpr (Mode == Merge::BlendOverAlpha) {
      r = _mm256_adds_epu8(r, alpha);
    } else {
      r = _mm256_blendv_epi8(r, _mm256_max_epu8(s, d), alphaBytes);
    }
    _mm256_storeu_si256(out, r);
  }
  if (i < count) {
    DirectLoop<Swap, Mode, true>(texels + 4 * static_cast<std::size_t>(i), count - i, weight,
                                 pixels + 4 * static_cast<std::size_t>(i));
  }
}
#endif

template <bool Swap, Merge Mode, bool White>
Kernel Pick(bool avx2) {
#if QUOR_RASTER_AVX2
  if (avx2) {
    if constexpr (White && Mode != Merge::Store) return &WhiteBlendAvx2<Swap, Mode>;
    return &DirectAvx2<Swap, Mode, White>;
  }
#endif
  (void)avx2;
  return &DirectBaseline<Swap, Mode, White>;
}

template <bool Swap, Merge Mode>
Kernel Pick(bool avx2, bool white) {
  return white ? Pick<Swap, Mode, true>(avx2) : Pick<Swap, Mode, false>(avx2);
}

template <bool Swap>
Kernel Pick(bool avx2, bool white, Merge mode) {
  switch (mode) {
    case Merge::Store: return Pick<Swap, Merge::Store>(avx2, white);
    case Merge::BlendMaxAlpha: return Pick<Swap, Merge::BlendMaxAlpha>(avx2, white);
    case Merge::BlendOverAlpha: return Pick<Swap, Merge::BlendOverAlpha>(avx2, white);
    case Merge::None: break;
  }
  return nullptr;
}

// Wide texels stored unchanged (white, no blending): each converted as the
// general path would filter it at its centre and store it. The source is
// never the target (their formats differ), so the rows cannot overlap.
bool WideSpan(WideKind wide, const Surface& source, const Surface& target, const OutputMerger& merger,
              const SetupTriangle& t, std::int32_t x0, std::int32_t y, std::uint32_t count, std::int64_t column,
              std::int64_t row) {
  const bool white = t.color16[0] == Unit16 && t.color16[1] == Unit16 && t.color16[2] == Unit16 && t.color16[3] == Unit16;
  if (!white || merger.Direct() != Merge::Store) return false;
  std::uint8_t* out = target.data + static_cast<std::size_t>(y) * target.rowPitch + static_cast<std::size_t>(x0) * 4;
  const std::uint8_t* in = source.data + static_cast<std::size_t>(row) * source.rowPitch +
                           static_cast<std::size_t>(column) * WideTexelBytes(wide);
  DecodeWideRow(wide, in, count, merger.Bgra(), out);
  return true;
}

}  // namespace

bool OneToOneTexels(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y,
                    std::uint32_t count, std::int64_t& column, std::int64_t& row) {
  const TextureSampler& sampler = plan.Sampler();
  const TexelSpan span = TexelStepping(t, sampler, x0, y);
  const std::int64_t s0 = TexelAt(span.s, span.ds, 0);
  const std::int64_t s1 = TexelAt(span.s, span.ds, count - 1);
  const std::int64_t t0 = TexelAt(span.t, span.dt, 0);
  const std::int64_t t1 = TexelAt(span.t, span.dt, count - 1);
  // Both coordinates are linear along the span, so exact ends mean every pixel
  // in between is exact too.
  if ((s0 & 255) != 0 || (t0 & 255) != 0 || t1 != t0 || s1 - s0 != 256 * static_cast<std::int64_t>(count - 1)) {
    return false;
  }
  column = s0 >> 8;
  row = t0 >> 8;
  return column >= 0 && row >= 0 && column + count <= sampler.Width() && row < sampler.Height();
}

bool DirectSpan(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y, std::uint32_t count,
                SpanScratch& scratch) {
  std::int64_t column;
  std::int64_t row;
  if (!OneToOneTexels(plan, t, x0, y, count, column, row)) {
    return false;
  }
  const OutputMerger& merger = plan.Merger();
  const Surface& source = *plan.Sampler().Source();
  const Surface& target = plan.Target();
  const WideKind wide = WideKindOf(source.format);
  if (wide != WideKind::None) {
    return WideSpan(wide, source, target, merger, t, x0, y, count, column, row);
  }
  const bool sourceBgra = source.format == Format::B8G8R8A8Unorm || source.format == Format::B8G8R8A8Typeless;
  const bool targetBgra = merger.Bgra();
  // The colour's weights in the target's byte order.
  const std::uint32_t weight[4] = {t.color16[targetBgra ? 2 : 0], t.color16[1], t.color16[targetBgra ? 0 : 2],
                                   t.color16[3]};
  const bool white = weight[0] == Unit16 && weight[1] == Unit16 && weight[2] == Unit16 && weight[3] == Unit16;
#if QUOR_RASTER_AVX2
  const bool avx2 = RasterHasAvx2();
#else
  const bool avx2 = false;
#endif
  const Kernel kernel = sourceBgra != targetBgra ? Pick<true>(avx2, white, merger.Direct())
                                                 : Pick<false>(avx2, white, merger.Direct());
  if (kernel == nullptr) {
    return false;
  }
  const std::size_t bytes = 4 * static_cast<std::size_t>(count);
  std::uint8_t* out = target.data + static_cast<std::size_t>(y) * target.rowPitch + static_cast<std::size_t>(x0) * 4;
  const std::uint8_t* in =
      source.data + static_cast<std::size_t>(row) * source.rowPitch + static_cast<std::size_t>(column) * 4;
  RowsAhead ahead;
  ahead.texels = row + 1 < source.height ? source.rowPitch : 0;
  ahead.pixels = static_cast<std::uint32_t>(y) + 1 < target.height ? target.rowPitch : 0;
  const auto at = reinterpret_cast<std::uintptr_t>(out);
  const auto from = reinterpret_cast<std::uintptr_t>(in);
  if (at < from + bytes && from < at + bytes) {
    // A texture bound as its own target (undefined in Direct3D): read the
    // whole span first, as the general path does.
    auto* copy = reinterpret_cast<std::uint8_t*>(scratch.quads.a);
    std::memcpy(copy, in, bytes);
    in = copy;
    ahead.texels = 0;
  }
  kernel(in, count, weight, out, ahead);
  return true;
}

}  // namespace QuorD3D11::Raster
