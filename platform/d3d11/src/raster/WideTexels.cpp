/*
 * Decodes wide texels into 8.8 fixed-point channels, singly in DecodeWide or as rows of 8-bit
 * pixels in DecodeWideRow. WideKindOf turns a view format into the kind that selects both the
 * texel size and the decoding. Half floats go through a table that is built on first use and
 * shared afterwards; rows of them use vector code instead where the processor has AVX2 and F16C,
 * and both ways have to produce the same bytes. Rows of the other kinds go through DecodeWide
 * texel by texel.
 */
#include "WideTexels.h"

#include <array>
#include <cmath>
#include <cstring>

#include "ColorConversion.h"
#include "RasterTypes.h"
#include "SpanColors.h"

#if QUOR_RASTER_AVX2
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace QuorD3D11::Raster {
namespace {

// A small float without a sign: `mantissaBits` bits of mantissa, a 5-bit
// exponent with bias 15 (the half float's, and the 11- and 10-bit floats'
// of R11G11B10). Exponent 31 is infinity or NaN.
float SmallFloat(std::uint32_t exponent, std::uint32_t mantissa, int mantissaBits) {
  // Dividing by this turns the mantissa into a fraction below 1: with 10 bits, exponent 14 and
  // mantissa 512 give 1.5 * 2^-1 = 0.75.
  const float scale = static_cast<float>(1u << mantissaBits);
  // Exponent 0 has no implied leading 1 and keeps the power -14, so zero and the subnormals join
  // up with the smallest normal value.
  if (exponent == 0) return std::ldexp(static_cast<float>(mantissa) / scale, -14);
  if (exponent == 31) return mantissa == 0 ? INFINITY : NAN;
  return std::ldexp(1.0f + static_cast<float>(mantissa) / scale, static_cast<int>(exponent) - 15);
}

float HalfToFloat(std::uint16_t h) {
  // SmallFloat knows only magnitudes, so the sign is applied afterwards: 0xB800 has exponent 14
  // and mantissa 0, which is 0.5, and its top bit makes it -0.5.
  const float magnitude = SmallFloat((h >> 10) & 31u, h & 1023u, 10);
  return (h & 0x8000u) ? -magnitude : magnitude;
}

// Every half float as its 8.8 value: the texel format hosts use most.
struct HalfTable {
  std::array<std::uint16_t, 65536> value88{};
  HalfTable() {
    // The counter is wider than a half float because a 16-bit one would wrap to 0 before reaching
    // 65536 and the loop would not end.
    for (std::uint32_t h = 0; h < value88.size(); ++h) {
      value88[h] = static_cast<std::uint16_t>(FloatTo88(HalfToFloat(static_cast<std::uint16_t>(h))));
    }
  }
};

const HalfTable& Halves() {
  // Initialisation of a local static runs once even if several threads arrive together; the others
  // wait until the table is filled.
  static const HalfTable table;
  return table;
}

// Copies the value out because a texel pointer need not be aligned for T; index counts elements of
// T, not bytes.
template <typename T>
T Load(const std::uint8_t* p, std::size_t index) {
  T value;
  std::memcpy(&value, p + index * sizeof(T), sizeof(T));
  return value;
}

std::uint32_t Unorm88(std::uint32_t value, std::uint32_t max) {
  // Adding half of max rounds to the nearest value: 512 of 1023 is 32671.9 and becomes 32672,
  // while max itself gives exactly One88.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * One88 + max / 2) / max);
}

// Half floats to 8-bit channels in the table's arithmetic: clamped to
// [0, 1] (NaN as 0), times 65280 plus 0.5 truncated (FloatTo88), then the
// store's rounding (To8). The same float operations as FloatTo88, without
// contraction into fused multiply-adds (the target has none), so the bytes
// are the table's.
void HalfRowScalar(const std::uint8_t* texels, std::uint32_t count, int r, int b, std::uint8_t* out) {
  const std::uint16_t* table = Halves().value88.data();
  for (std::uint32_t i = 0; i < count; ++i, texels += 8, out += 4) {
    std::uint16_t h[4];
    std::memcpy(h, texels, 8);
    // r and b are the byte positions of red and blue, 0 and 2 or swapped for BGRA; green and alpha
    // keep theirs.
    out[r] = To8(table[h[0]]);
    out[1] = To8(table[h[1]]);
    out[b] = To8(table[h[2]]);
    out[3] = To8(table[h[3]]);
  }
}

#if QUOR_RASTER_AVX2
// The target attribute allows these instructions in this function alone, so it may be called only
// after HasF16c has returned true. An image may mix pixels from here and from HalfRowScalar, so a
// change to the rounding in one needs the same change in the other.
__attribute__((target("avx2,f16c"))) void HalfRowF16c(const std::uint8_t* texels, std::uint32_t count, bool bgra,
                                                       std::uint8_t* out) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 scale = _mm256_set1_ps(static_cast<float>(One88));
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256i round = _mm256_set1_epi32(128);
  // Only the low eight bytes are stored, so the indices from 8 up have no effect.
  const __m128i order = bgra ? _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15)
                             : _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  std::uint32_t i = 0;
  for (; i + 2 <= count; i += 2, texels += 16, out += 8) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    // max first: it returns its second operand for a NaN.
    __m256 f = _mm256_min_ps(_mm256_max_ps(_mm256_cvtph_ps(h), zero), one);
    // For 0.5 this gives 32640.5, truncated to 32640; adding 128 and shifting by 8 then yields
    // 128.
    f = _mm256_add_ps(_mm256_mul_ps(f, scale), half);
    const __m256i v88 = _mm256_cvttps_epi32(f);
    const __m256i v8 = _mm256_srli_epi32(_mm256_add_epi32(v88, round), 8);
    // Each 128-bit half holds one texel, so packing low then high keeps the texels in order. The
    // values are at most 255, so neither pack saturates.
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v8), _mm256_extracti128_si256(v8, 1));
    const __m128i bytes = _mm_shuffle_epi8(_mm_packus_epi16(words, words), order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  }
  // Both pointers have advanced with the loop, so this converts the last texel of an odd count, or
  // nothing.
  HalfRowScalar(texels, count - i, bgra ? 2 : 0, bgra ? 0 : 2, out);
}

// CPUID leaf 1, ECX bit 29 (not every compiler's __builtin_cpu_supports
// knows the name).
bool HasF16c() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return RasterHasAvx2() && __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & (1u << 29)) != 0;
  }();
  return has;
}
#endif

}  // namespace

WideKind WideKindOf(std::uint32_t format) {
  switch (format) {
    case Format::R16G16B16A16Float: return WideKind::Rgba16Float;
    case Format::R16G16B16A16Unorm: return WideKind::Rgba16Unorm;
    case Format::R10G10B10A2Unorm: return WideKind::Rgb10A2Unorm;
    case Format::R11G11B10Float: return WideKind::Rg11B10Float;
    case Format::R32G32B32A32Float: return WideKind::Rgba32Float;
    case Format::R32G32B32Float: return WideKind::Rgb32Float;
    case Format::R32G32Float: return WideKind::Rg32Float;
    case Format::R32Float: return WideKind::R32Float;
    case Format::R32FloatX8X24Typeless: return WideKind::R32FloatX8X24;
    default: return WideKind::None;
  }
}

std::uint32_t WideTexelBytes(WideKind kind) {
  switch (kind) {
    case WideKind::Rgba16Float:
    case WideKind::Rgba16Unorm:
    case WideKind::Rg32Float:
    // Four bytes of float and four that decoding skips: the step is 8 although one channel is
    // read.
    case WideKind::R32FloatX8X24: return 8;
    case WideKind::Rgb10A2Unorm:
    case WideKind::Rg11B10Float:
    case WideKind::R32Float: return 4;
    case WideKind::Rgba32Float: return 16;
    case WideKind::Rgb32Float: return 12;
    case WideKind::None: break;
  }
  return 0;
}

void DecodeWide(WideKind kind, const std::uint8_t* texel, std::uint32_t out[4]) {
  // Set before the switch so that kinds with fewer channels store only what they have. Red needs
  // no default, since each kind but None writes it.
  out[1] = 0;
  out[2] = 0;
  out[3] = One88;
  switch (kind) {
    case WideKind::Rgba16Float: {
      const HalfTable& halves = Halves();
      for (int c = 0; c < 4; ++c) out[c] = halves.value88[Load<std::uint16_t>(texel, c)];
      return;
    }
    case WideKind::Rgba16Unorm:
      for (int c = 0; c < 4; ++c) out[c] = Unorm88(Load<std::uint16_t>(texel, c), 65535);
      return;
    case WideKind::Rgb10A2Unorm: {
      const auto bits = Load<std::uint32_t>(texel, 0);
      // Red is in the lowest ten bits, then green, then blue, with alpha in the top two: an alpha
      // of 2 becomes 43520.
      for (int c = 0; c < 3; ++c) out[c] = Unorm88((bits >> (10 * c)) & 1023u, 1023);
      out[3] = Unorm88(bits >> 30, 3);
      return;
    }
    case WideKind::Rg11B10Float: {
      const auto bits = Load<std::uint32_t>(texel, 0);
      // Red and green have 6 mantissa bits below their exponent, blue only 5, hence the different
      // last shift and mask. A red field of 0x3C0 has exponent 15 and mantissa 0, which is 1.0.
      out[0] = FloatTo88(SmallFloat((bits >> 6) & 31u, bits & 63u, 6));
      out[1] = FloatTo88(SmallFloat((bits >> 17) & 31u, (bits >> 11) & 63u, 6));
      out[2] = FloatTo88(SmallFloat((bits >> 27) & 31u, (bits >> 22) & 31u, 5));
      return;
    }
    case WideKind::Rgba32Float:
      for (int c = 0; c < 4; ++c) out[c] = FloatTo88(Load<float>(texel, c));
      return;
    case WideKind::Rgb32Float:
      for (int c = 0; c < 3; ++c) out[c] = FloatTo88(Load<float>(texel, c));
      return;
    case WideKind::Rg32Float:
      for (int c = 0; c < 2; ++c) out[c] = FloatTo88(Load<float>(texel, c));
      return;
    case WideKind::R32Float:
    case WideKind::R32FloatX8X24:
      out[0] = FloatTo88(Load<float>(texel, 0));
      return;
    case WideKind::None: break;
  }
  // None also overwrites the opaque alpha set at the top.
  out[0] = out[1] = out[2] = out[3] = 0;
}

void DecodeWideRow(WideKind kind, const std::uint8_t* texels, std::uint32_t count, bool bgra, std::uint8_t* out) {
  const int r = bgra ? 2 : 0;
  const int b = bgra ? 0 : 2;
  if (kind == WideKind::Rgba16Float) {
    // The eye format of HDR hosts: converted eight channels at a time where
    // the processor converts half floats, else four lookups a texel.
#if QUOR_RASTER_AVX2
    if (HasF16c()) {
      HalfRowF16c(texels, count, bgra, out);
      return;
    }
#endif
    HalfRowScalar(texels, count, r, b, out);
    return;
  }
  // For None the step is 0 and the row is filled with zeros without reading the texels.
  const std::uint32_t step = WideTexelBytes(kind);
  for (std::uint32_t i = 0; i < count; ++i, texels += step, out += 4) {
    std::uint32_t value[4];
    DecodeWide(kind, texels, value);
    out[r] = To8(value[0]);
    out[1] = To8(value[1]);
    out[b] = To8(value[2]);
    out[3] = To8(value[3]);
  }
}

}  // namespace QuorD3D11::Raster
