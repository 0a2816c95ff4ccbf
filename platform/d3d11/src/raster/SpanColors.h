// The colours of one span between the pixel stage and the output merger:
// one plane per channel (R, G, B, A), 8.8 steps, so the loops on either side
// run over contiguous arrays the compiler can vectorise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QuorD3D11::Raster {

inline constexpr std::uint32_t MaxSpan = 2048;

struct SpanColors {
  std::uint16_t c[4][MaxSpan];

  void Set(std::uint32_t i, const std::uint32_t value[4]) {
    for (int k = 0; k < 4; ++k) {
      c[k][i] = static_cast<std::uint16_t>(value[k]);
    }
  }
};

// The texels a bilinear span gathers before filtering (SpanShader).
struct TexelQuads {
  std::uint32_t a[MaxSpan];  // texel, right, below, below right: RGBA or BGRA bytes
  std::uint32_t b[MaxSpan];
  std::uint32_t c[MaxSpan];
  std::uint32_t d[MaxSpan];
  std::uint32_t fx[MaxSpan];
  std::uint32_t fy[MaxSpan];
};

// What FilteredSpan keeps of one span: the vertical half of the filter for
// each texel column the span reads, and each pixel's column and horizontal
// weights.
struct FilterColumns {
  // Minifying by more than 2 the span goes the general way: most columns
  // would go unread.
  static constexpr std::uint32_t MaxColumns = 2 * MaxSpan + 8;
  std::int16_t v[4 * MaxColumns];  // four channels a column, each less 32768
  std::uint32_t column[MaxSpan];   // byte offset in v, from the span's first column
  std::uint32_t weights[MaxSpan];  // 256 - fx in the low half, fx in the high
};

// Working memory of one thread drawing spans (about 72 KiB, so it lives on
// the heap, not in thread-local storage).
struct SpanScratch {
  SpanColors colors;
  union {  // a span uses one or the other
    TexelQuads quads;
    FilterColumns filter;
  };
  std::uint32_t pixels[MaxSpan];
};

// Hot loops are built twice, for the baseline instruction set and for AVX2,
// and picked once at run time (no ifunc: sanitizer runtimes do not cope).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUOR_RASTER_AVX2 1
#define QUOR_RASTER_TARGET_AVX2 __attribute__((target("avx2")))
bool RasterHasAvx2();
#else
#define QUOR_RASTER_AVX2 0
#endif
#define QUOR_RASTER_INLINE inline __attribute__((always_inline))

// The hardware prefetcher follows a row, but not the jump to the next one:
// the fast spans touch the next row's cache lines (the same columns,
// `texels` and `pixels` bytes on) as they go through their own, so that row
// is in the cache when its turn comes. 0 where there is no next row.
struct RowsAhead {
  std::size_t texels = 0;
  std::size_t pixels = 0;
};

// Once per 64 bytes of the span: from `at`, a multiple of 64.
QUOR_RASTER_INLINE void PrefetchAhead(const std::uint8_t* texels, const std::uint8_t* pixels, std::size_t at,
                                      const RowsAhead& ahead) {
  __builtin_prefetch(texels + at + ahead.texels);
  __builtin_prefetch(pixels + at + ahead.pixels);
}

}  // namespace QuorD3D11::Raster
