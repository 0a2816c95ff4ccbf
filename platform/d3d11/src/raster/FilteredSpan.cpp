#include "FilteredSpan.h"

#include <cstring>

#include "ColorConversion.h"
#include "SpanShader.h"

#if QUOR_RASTER_AVX2
#include <immintrin.h>
#endif

namespace QuorD3D11::Raster {
namespace {

#if QUOR_RASTER_AVX2

using Merge = OutputMerger::DirectMerge;

// The vertical half, per channel: row * (256 - wy) + below * wy, at most
// 255 * 256 = 65280, so exact in 16 bits; stored less 32768 for the signed
// multiply-add of the horizontal half.
QUOR_RASTER_TARGET_AVX2 void FilterColumnsAvx2(const std::uint8_t* row, const std::uint8_t* below, std::uint32_t wy,
                                               std::uint32_t columns, const std::uint8_t* next, std::int16_t* out) {
  const __m256i up = _mm256_set1_epi16(static_cast<short>(256 - wy));
  const __m256i down = _mm256_set1_epi16(static_cast<short>(wy));
  const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
  std::uint32_t i = 0;
  for (; i + 4 <= columns; i += 4) {
    if (next != nullptr && i % 16 == 0) {
      _mm_prefetch(reinterpret_cast<const char*>(next + 4 * i), _MM_HINT_T0);
    }
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * i)));
    const __m256i c = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + 4 * i)));
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(a, up), _mm256_mullo_epi16(c, down));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_xor_si256(v, bias));
  }
  for (; i < columns; ++i) {
    for (std::uint32_t k = 0; k < 4; ++k) {
      const std::uint32_t v = row[4 * i + k] * (256 - wy) + below[4 * i + k] * wy;
      out[4 * i + k] = static_cast<std::int16_t>(static_cast<std::int32_t>(v) - 32768);
    }
  }
}

// Each pixel's column (its byte offset in FilterColumns::v from `first`) and
// its horizontal weights, stepping the texel coordinate as ShadeSpan does:
// eight pixels at a time, so up to seven entries past `count` are written.
// Every coordinate stepped to is at least 0 (inside the texture).
//
// The coordinate is 64 bits wide, but only its part above bit 24 (`su`, in
// 1/256 texels) is used: each lane keeps that part and the 24 bits below it
// apart in two 32-bit lanes, and carries from one into the other as it
// steps, which gives the same `su` as the 64-bit sum with half the lanes'
// work.
QUOR_RASTER_TARGET_AVX2 void PixelColumnsAvx2(std::int64_t s, std::int64_t ds, std::int64_t first,
                                              std::uint32_t count, std::uint32_t* column, std::uint32_t* weights) {
  constexpr std::int64_t Fraction = (std::int64_t{1} << 24) - 1;
  alignas(32) std::int32_t high[8];
  alignas(32) std::int32_t low[8];
  for (int j = 0; j < 8; ++j) {
    const std::int64_t at = s + j * ds;
    high[j] = static_cast<std::int32_t>(at >> 24);  // floor, also for the lanes past the end
    low[j] = static_cast<std::int32_t>(at & Fraction);
  }
  __m256i su = _mm256_load_si256(reinterpret_cast<const __m256i*>(high));
  __m256i below = _mm256_load_si256(reinterpret_cast<const __m256i*>(low));
  const __m256i stepHigh = _mm256_set1_epi32(static_cast<std::int32_t>((8 * ds) >> 24));
  const __m256i stepLow = _mm256_set1_epi32(static_cast<std::int32_t>((8 * ds) & Fraction));
  const __m256i fraction = _mm256_set1_epi32(static_cast<std::int32_t>(Fraction));
  const __m256i from = _mm256_set1_epi32(static_cast<std::int32_t>(first));
  const __m256i byte = _mm256_set1_epi32(255);
  const __m256i unit = _mm256_set1_epi32(256);
  for (std::uint32_t i = 0; i < count; i += 8) {
    const __m256i offset = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_srai_epi32(su, 8), from), 3);
    const __m256i fx = _mm256_and_si256(su, byte);
    const __m256i w = _mm256_or_si256(_mm256_slli_epi32(fx, 16), _mm256_sub_epi32(unit, fx));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + i), offset);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + i), w);
    below = _mm256_add_epi32(below, stepLow);
    su = _mm256_add_epi32(_mm256_add_epi32(su, stepHigh), _mm256_srli_epi32(below, 24));
    below = _mm256_and_si256(below, fraction);
  }
}

// Four pixels' channels, filtered: the horizontal half for pixels `i` and
// `i + 2` in one register and `i + 1` and `i + 3` in the other, so that the
// pack gives 16-bit lanes in pixel order.
QUOR_RASTER_TARGET_AVX2 QUOR_RASTER_INLINE __m256i FourFiltered(const std::int16_t* v, const std::uint32_t* column,
                                                                __m256i w8, int i, __m256i order) {
  // madd sums (V0 - 32768) * (256 - fx) + (V1 - 32768) * fx: the 32768 * 256
  // comes back with the filter's rounding.
  const __m256i round = _mm256_set1_epi32(32768 * 256 + 128);
  __m256i half[2];
  for (int k = 0; k < 2; ++k) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(v);
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + column[i + k]));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + column[i + k + 2]));
    const __m256i pairs = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), order);
    const int a = i + k;
    const int b = i + k + 2;
    const __m256i w = _mm256_permutevar8x32_epi32(w8, _mm256_setr_epi32(a, a, a, a, b, b, b, b));
    half[k] = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, w), round), 8);
  }
  return _mm256_packus_epi32(half[0], half[1]);  // at most 65280: exact
}

// The colour the span is drawn with: white (no multiply), a weight of 65536
// in some channels but not all, or none (the lanes that keep c cost two
// instructions each register, so a tint without them is spared those).
enum class Tint { White, Partly, Fraction };

// (c * w + 32768) >> 16 on 16-bit lanes: the high half of the product plus
// bit 15 of the low half. A weight of 65536 does not fit: such lanes hold 0
// in `w16` and all ones in `whole`, and keep c.

template <Tint Kind>
QUOR_RASTER_TARGET_AVX2 QUOR_RASTER_INLINE __m256i Tint16(__m256i c, __m256i w16, __m256i whole) {
  const __m256i product = _mm256_add_epi16(_mm256_mulhi_epu16(c, w16), _mm256_srli_epi16(_mm256_mullo_epi16(c, w16), 15));
  if constexpr (Kind == Tint::Fraction) {
    return product;
  } else {
    return _mm256_add_epi16(product, _mm256_and_si256(c, whole));
  }
}

// The direct blend modes on 16-bit lanes (four pixels, target order), equal
// to OutputMerger::Blend: with a = Weight16(alpha) and d the destination in
// 8.8, (c * a + d * (65536 - a) + 32768) >> 16 is d + ((c - d) * a + 32768)
// >> 16, worked out from the 32-bit product P of |c - d| and a: for c above
// d that is P's high half plus bit 15 of its low half; below, minus P's high
// half, less one more where its low half is above 32768.
template <Merge Mode>
QUOR_RASTER_TARGET_AVX2 QUOR_RASTER_INLINE __m256i Blend16(__m256i c, const std::uint8_t* destination) {
  const __m256i d = _mm256_slli_epi16(
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(destination))), 8);
  const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                          7, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i sa = _mm256_shuffle_epi8(c, alphas);
  // Weight16: (sa * 257 + 128) >> 8 = sa + ((sa + 128) >> 8), at most 65535.
  const __m256i a = _mm256_add_epi16(sa, _mm256_srli_epi16(_mm256_add_epi16(sa, _mm256_set1_epi16(128)), 8));
  const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
  // "Over" alpha, (c * 65536 + d * (65536 - a) + 32768) >> 16 capped at 1:
  // d's part, d + (-d * a + 32768) >> 16, is the colour formula's for c = 0;
  // c is added after it, saturating, then capped.
  const __m256i s = Mode == Merge::BlendOverAlpha ? _mm256_andnot_si256(alphaLanes, c) : c;
  const __m256i up = _mm256_subs_epu16(s, d);
  const __m256i down = _mm256_subs_epu16(d, s);
  const __m256i raise =
      _mm256_add_epi16(_mm256_mulhi_epu16(up, a), _mm256_srli_epi16(_mm256_mullo_epi16(up, a), 15));
  // Rounding a negative product up: the low half above 32768.
  const __m256i low = _mm256_mullo_epi16(down, a);
  const __m256i past = _mm256_cmpgt_epi16(_mm256_xor_si256(low, _mm256_set1_epi16(static_cast<short>(0x8000))),
                                          _mm256_setzero_si256());
  const __m256i lower = _mm256_sub_epi16(_mm256_mulhi_epu16(down, a), past);
  const __m256i color = _mm256_sub_epi16(_mm256_add_epi16(d, raise), lower);
  if constexpr (Mode == Merge::BlendMaxAlpha) {
    return _mm256_blend_epi16(color, _mm256_max_epu16(c, d), 0x88);
  } else {
    const __m256i cap = _mm256_setr_epi16(-1, -1, -1, static_cast<short>(One88), -1, -1, -1, static_cast<short>(One88),
                                          -1, -1, -1, static_cast<short>(One88), -1, -1, -1, static_cast<short>(One88));
    return _mm256_min_epu16(_mm256_adds_epu16(color, _mm256_and_si256(c, alphaLanes)), cap);
  }
}

// Eight pixels: the horizontal half of the filter, the colour multiply, the
// merge and the store's rounding.
template <Tint Kind, Merge Mode>
QUOR_RASTER_TARGET_AVX2 QUOR_RASTER_INLINE void EightPixels(const std::int16_t* v, const std::uint32_t* column,
                                                            const std::uint32_t* weights, __m256i order, __m256i w16,
                                                            __m256i whole, const std::uint8_t* destination,
                                                            std::uint8_t* out) {
  const __m256i w8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
  __m256i result[2];
  for (int k = 0; k < 2; ++k) {
    __m256i c = FourFiltered(v, column, w8, 4 * k, order);
    if constexpr (Kind != Tint::White) {
      c = Tint16<Kind>(c, w16, whole);
    }
    if constexpr (Mode != Merge::Store) {
      c = Blend16<Mode>(c, destination + 16 * k);
    }
    result[k] = _mm256_srli_epi16(_mm256_add_epi16(c, _mm256_set1_epi16(128)), 8);
  }
  // The pack works within 128-bit lanes: pixels 0, 1, 4, 5, then 2, 3, 6, 7.
  const __m256i bytes = _mm256_packus_epi16(result[0], result[1]);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(bytes, 0xD8));
}

template <Tint Kind, Merge Mode>
QUOR_RASTER_TARGET_AVX2 void FilterPixelsAvx2(const FilterColumns& f, std::uint32_t count, bool swap,
                                              const std::uint32_t weight[4], std::uint8_t* pixels,
                                              std::size_t pixelsAhead) {
  // Within each 128-bit lane: column x's four channels (bytes 0-7), then
  // column x + 1's (8-15); each 32-bit lane of the result holds one channel's
  // pair, in the target's order.
  const __m256i order =
      swap ? _mm256_setr_epi8(4, 5, 12, 13, 2, 3, 10, 11, 0, 1, 8, 9, 6, 7, 14, 15, 4, 5, 12, 13, 2, 3, 10, 11, 0, 1,
                              8, 9, 6, 7, 14, 15)
           : _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5,
                              12, 13, 6, 7, 14, 15);
  short w[16];
  short whole[16];
  for (int k = 0; k < 16; ++k) {
    w[k] = static_cast<short>(weight[k % 4] & 0xFFFF);
    whole[k] = static_cast<short>(weight[k % 4] == 65536 ? -1 : 0);
  }
  const __m256i w16 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
  const __m256i full = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(whole));
  std::uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint8_t* p = pixels + 4 * static_cast<std::size_t>(i);
    if (Mode != Merge::Store && i % 16 == 0) {
      __builtin_prefetch(p + pixelsAhead);  // see RowsAhead
    }
    EightPixels<Kind, Mode>(f.v, f.column + i, f.weights + i, order, w16, full, p, p);
  }
  if (i < count) {
    // The last pixels through a copy: their columns and weights were padded
    // to eight, the target row may end here.
    const std::uint32_t rest = count - i;
    std::uint8_t in[32] = {};
    std::uint8_t out[32];
    std::memcpy(in, pixels + 4 * static_cast<std::size_t>(i), 4 * rest);
    EightPixels<Kind, Mode>(f.v, f.column + i, f.weights + i, order, w16, full, in, out);
    std::memcpy(pixels + 4 * static_cast<std::size_t>(i), out, 4 * rest);
  }
}

using PixelKernel = void (*)(const FilterColumns&, std::uint32_t, bool, const std::uint32_t*, std::uint8_t*,
                             std::size_t);

template <Tint Kind>
PixelKernel PickPixels(Merge mode) {
  switch (mode) {
    case Merge::Store: return &FilterPixelsAvx2<Kind, Merge::Store>;
    case Merge::BlendMaxAlpha: return &FilterPixelsAvx2<Kind, Merge::BlendMaxAlpha>;
    case Merge::BlendOverAlpha: return &FilterPixelsAvx2<Kind, Merge::BlendOverAlpha>;
    case Merge::None: break;
  }
  return nullptr;
}

// The pixels [begin, end) of a span whose texel columns lie inside
// [0, maxS] (in 1/256 texels): the coordinate is linear along the span, so
// they are one run.
PixelRange InsideColumns(const TexelSpan& span, std::uint32_t count, std::int64_t maxS) {
  const auto inside = [&](std::int64_t i) {
    const std::int64_t s = TexelAt(span.s, span.ds, i);
    return s >= 0 && s <= maxS;
  };
  // TexelAt(i) = floor((S + i * ds) / 2^24) with S = s + 2^23: inside while
  // 0 <= S + i * ds < (maxS + 1) * 2^24.
  const std::int64_t start = span.s + (std::int64_t{1} << 23);
  const std::int64_t end = (maxS + 1) * (std::int64_t{1} << 24);
  std::int64_t lo = 0;
  std::int64_t hi = count;
  if (span.ds > 0) {
    lo = start >= 0 ? 0 : FloorDiv(-start + span.ds - 1, span.ds);
    hi = FloorDiv(end - 1 - start, span.ds) + 1;
  } else if (span.ds < 0) {
    lo = start < end ? 0 : FloorDiv(start - end + 1 + (-span.ds) - 1, -span.ds);
    hi = FloorDiv(start, -span.ds) + 1;
  } else if (!inside(0)) {
    hi = 0;
  }
  lo = lo < 0 ? 0 : lo;
  hi = hi > count ? count : hi;
  // The ends once more through the general path's own test.
  while (lo < hi && !inside(lo)) ++lo;
  while (hi > lo && !inside(hi - 1)) --hi;
  if (lo >= hi) return PixelRange{};
  return PixelRange{static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi)};
}

#endif

}  // namespace

PixelRange FilteredSpan(const DrawPlan& plan, const SetupTriangle& t, std::int32_t x0, std::int32_t y,
                        std::uint32_t count, SpanScratch& scratch) {
#if QUOR_RASTER_AVX2
  if (!t.linear || count == 0 || !RasterHasAvx2()) {
    return PixelRange{};
  }
  const TextureSampler& sampler = plan.Sampler();
  const Surface& source = *sampler.Source();
  const bool sourceRgba = source.format == Format::R8G8B8A8Unorm || source.format == Format::R8G8B8A8Typeless;
  const bool sourceBgra = source.format == Format::B8G8R8A8Unorm || source.format == Format::B8G8R8A8Typeless;
  if ((!sourceRgba && !sourceBgra) || source.cube) {
    return PixelRange{};
  }
  const TexelSpan span = TexelStepping(t, sampler, x0, y);
  // Pixels whose texels are all inside the texture, as the general path
  // decides it: no addressing, and a neighbour past the last column or row
  // has weight 0.
  const std::int64_t tu = TexelAt(span.t, 0, 0);
  const std::int64_t maxS = (static_cast<std::int64_t>(sampler.Width()) - 1) * 256;
  const std::int64_t maxT = (static_cast<std::int64_t>(sampler.Height()) - 1) * 256;
  if (span.dt != 0 || tu < 0 || tu > maxT) {
    return PixelRange{};
  }
  const PixelRange range = InsideColumns(span, count, maxS);
  const std::uint32_t n = range.end - range.begin;
  if (n < 8) {
    return PixelRange{};  // not worth setting up
  }
  const Surface& target = plan.Target();
  if (n < count) {
    // The rest goes the general way after this part is written: a texture
    // drawn onto itself (undefined in Direct3D) must not read what this
    // part wrote, as the general path reads the whole span first.
    const auto row = reinterpret_cast<std::uintptr_t>(target.data) + static_cast<std::size_t>(y) * target.rowPitch;
    const auto from = reinterpret_cast<std::uintptr_t>(source.data);
    const std::size_t texels = static_cast<std::size_t>(source.rowPitch) * source.height;
    if (row < from + texels && from < row + target.rowPitch) {
      return PixelRange{};
    }
  }
  const std::int64_t s0 = TexelAt(span.s, span.ds, range.begin);
  const std::int64_t s1 = TexelAt(span.s, span.ds, range.end - 1);
  const std::int64_t lastColumn = static_cast<std::int64_t>(sampler.Width()) - 1;
  const std::int64_t first = (s0 < s1 ? s0 : s1) >> 8;
  // Each pixel reads its column and the next; past the last column the
  // general path reads the last one again (with weight 0).
  const std::int64_t needed = ((s0 < s1 ? s1 : s0) >> 8) + 1 - first + 1;
  if (needed > FilterColumns::MaxColumns) {
    return PixelRange{};
  }
  const std::int64_t stored = (first + needed - 1 > lastColumn ? lastColumn + 1 : first + needed) - first;

  const OutputMerger& merger = plan.Merger();
  const PixelKernel kernel = [&] {
    int whole = 0;
    for (const std::uint32_t weight : t.color16) whole += weight == 65536 ? 1 : 0;
    if (whole == 4) return PickPixels<Tint::White>(merger.Direct());
    return whole == 0 ? PickPixels<Tint::Fraction>(merger.Direct()) : PickPixels<Tint::Partly>(merger.Direct());
  }();
  if (kernel == nullptr) {
    return PixelRange{};
  }

  FilterColumns& f = scratch.filter;
  const std::int64_t row = tu >> 8;
  const std::uint8_t* texels = source.data + static_cast<std::size_t>(row) * source.rowPitch;
  const std::uint8_t* below = texels + (row < static_cast<std::int64_t>(sampler.Height()) - 1 ? source.rowPitch : 0);
  const std::size_t offset = 4 * static_cast<std::size_t>(first);
  // The row after `below` is most likely the next row of pixels' new one.
  const std::uint8_t* next =
      row + 2 < static_cast<std::int64_t>(sampler.Height()) ? below + source.rowPitch + offset : nullptr;
  FilterColumnsAvx2(texels + offset, below + offset, static_cast<std::uint32_t>(tu & 255),
                    static_cast<std::uint32_t>(stored), next, f.v);
  if (stored < needed) {
    std::memcpy(f.v + 4 * stored, f.v + 4 * (stored - 1), 8);
  }
  PixelColumnsAvx2(span.s + (std::int64_t{1} << 23) + span.ds * range.begin, span.ds, first, n, f.column, f.weights);
  for (std::uint32_t i = n; i % 8 != 0; ++i) {
    f.column[i] = f.column[n - 1];
    f.weights[i] = f.weights[n - 1];
  }

  const bool targetBgra = merger.Bgra();
  // The colour's weights in the target's channel order.
  const std::uint32_t weight[4] = {t.color16[targetBgra ? 2 : 0], t.color16[1], t.color16[targetBgra ? 0 : 2],
                                   t.color16[3]};
  kernel(f, n, sourceBgra != targetBgra, weight,
         target.data + static_cast<std::size_t>(y) * target.rowPitch +
             static_cast<std::size_t>(x0 + static_cast<std::int32_t>(range.begin)) * 4,
         static_cast<std::uint32_t>(y) + 1 < target.height ? target.rowPitch : 0);
  return range;
#else
  (void)plan;
  (void)t;
  (void)x0;
  (void)y;
  (void)count;
  (void)scratch;
  return PixelRange{};
#endif
}

}  // namespace QuorD3D11::Raster
