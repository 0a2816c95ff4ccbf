// PNG decode of a 1024 x 1024 RGBA image through Image::decode, against the
// same decode written directly against libpng (memory reader, setjmp error
// handling, png_read_image into an uninitialised buffer), measured in the
// same run. Goal: the module's median at most 1.15x the direct decode's.
//
// The image is made here and encoded once with libpng's default filters and
// compression: a gradient with noise in every channel, so that the zlib and
// filter work is that of a photograph-like texture rather than a flat one.
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "render/image/Image.h"

namespace {

constexpr uint32_t kSide = 1024;

std::vector<uint8_t> EncodeTestImage() {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      noise = noise * 1664525u + 1013904223u;
      uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
      p[0] = uint8_t(x / 4 + (noise >> 28));
      p[1] = uint8_t(y / 4 + (noise >> 24 & 15));
      p[2] = uint8_t((x + y) / 8 + (noise >> 20 & 15));
      p[3] = uint8_t(255 - (noise >> 16 & 7));
    }
  }
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep data, size_t length) {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < kSide; ++y) png_write_row(png, &pixels[size_t(y) * kSide * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

const std::vector<uint8_t>& TestFile() {
  static const std::vector<uint8_t> file = EncodeTestImage();
  return file;
}

// The direct decode: what a program that only wants RGBA8 pixels from
// libpng writes.
struct Source {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

bool DecodeDirect(const std::vector<uint8_t>& file, std::unique_ptr<uint8_t[]>& pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Source source{file.data(), file.size(), 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep out, size_t count) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (count > s->size - s->offset) png_error(p, "short file");
    std::memcpy(out, s->data + s->offset, count);
    s->offset += count;
  });
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  pixels.reset(new uint8_t[rowBytes * height]);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.get() + y * rowBytes;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return width == kSide;
}

void BM_ImageDecodePng(benchmark::State& state) {
  const auto& file = TestFile();
  for (auto _ : state) {
    Quor::Image image;
    image.decode(file, true);
    benchmark::DoNotOptimize(image.layer(0)[0]);
  }
}

void BM_BaselineLibpngDecode(benchmark::State& state) {
  const auto& file = TestFile();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> pixels;
    if (!DecodeDirect(file, pixels)) state.SkipWithError("direct decode failed");
    benchmark::DoNotOptimize(pixels[0]);
  }
}

BENCHMARK(BM_ImageDecodePng)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineLibpngDecode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchDrive drive;
  // Both decodes must agree before their times mean anything.
  Quor::Image image;
  std::unique_ptr<uint8_t[]> direct;
  if (TestFile().empty() || !image.decode(TestFile(), true) || !DecodeDirect(TestFile(), direct) ||
      image.format() != Quor::ImageFormat::RGBA8 ||
      std::memcmp(image.layer(0), direct.get(), image.layerBytes()) != 0) {
    std::fprintf(stderr, "image_bench: the two decodes differ\n");
    return 2;
  }
  std::printf("test image: %u x %u RGBA, %zu bytes of PNG\n", kSide, kSide, TestFile().size());

  if (!RunBenchmarks(argc, argv)) return 1;
  const auto r = BenchMedians::instance().ratio("BM_ImageDecodePng", "BM_BaselineLibpngDecode");
  if (!r) return 0;  // filtered run
  const bool ok = r->ratio <= 1.15;
  std::printf("\nPNG decode 1024 x 1024 RGBA: module %.2f ms, direct libpng %.2f ms, ratio %.3fx; goal <= 1.15x: %s\n",
              r->value, r->base, r->ratio, ok ? "met" : "NOT MET");
  BenchMedians::Goal("PNG decode of a 1024 x 1024 RGBA image, against libpng directly", *r, 1.15);
  return 0;
}
