// PNG through libpng, read from memory into one 8-bit layer.
//
// libpng reports errors by calling the error handler, which must not return.
// The handler keeps the message and jumps back to the setjmp of the guarded
// step that called libpng; only there, with no libpng frame left on the
// stack, is the message thrown. An exception is never sent through libpng's
// C frames, and every frame that a jump skips holds nothing to destroy.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/image/EncodedBytes.h"
#include "render/image/Image.h"
#include "render/image/ImageDecoders.h"

namespace Quor {

namespace {

// The libpng version the module is written against; any 1.6 library accepts it.
constexpr char kLibpngVersion[] = "1.6.30";
constexpr png_uint_32 kMaxSide = 4096;

struct PngState {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t offset = 0;
  // Set by the error handler before it jumps; fixed size, so that keeping
  // it cannot fail.
  char error[512] = {};
};

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  if (state != nullptr) {
    std::strncpy(state->error, message != nullptr ? message : "", sizeof state->error - 1);
  }
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message) noexcept {
  LogStream(LogLevel::Warning, "libpng: ") << (message != nullptr ? message : "");
}

void OnRead(png_structp png, png_bytep out, size_t count) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (state == nullptr || state->data == nullptr) png_error(png, "unable to get data ptr");
  if (count > state->size - state->offset) png_error(png, "too much data requested");
  std::memcpy(out, state->data + state->offset, count);
  state->offset += count;
}

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  bool hasTrns = false;
};

// The guarded steps: each returns false after a libpng error.
bool ReadHeader(png_structp png, png_infop info, PngState* state, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, 8);
  png_set_read_fn(png, state, OnRead);
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType, &interlace,
               nullptr, nullptr);
  header->hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return true;
}

bool SetTransforms(png_structp png, png_infop info, const Header* header, bool grayToRgb, size_t* rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (header->colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_expand(png);
  } else if (header->hasTrns) {
    png_set_tRNS_to_alpha(png);
  }
  if (header->bitDepth == 16) png_set_strip_16(png);
  if (grayToRgb) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// Releases the libpng state on every way out.
class PngReadStruct {
 public:
  explicit PngReadStruct(PngState* state)
      : png_(png_create_read_struct(kLibpngVersion, state, OnError, OnWarning)) {}
  ~PngReadStruct() {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  PngReadStruct(const PngReadStruct&) = delete;
  PngReadStruct& operator=(const PngReadStruct&) = delete;

  png_structp png() const { return png_; }
  png_infop info() {
    if (info_ == nullptr) info_ = png_create_info_struct(png_);
    return info_;
  }

 private:
  png_structp png_;
  png_infop info_ = nullptr;
};

[[noreturn]] void RaiseLibpngError(const PngState& state) { ThrowStream(state.error).raise(); }

}  // namespace

void DecodePng(std::span<const uint8_t> data, Image& image) {
  const EncodedBytes bytes(data);
  PngState state;
  state.data = data.data();
  state.size = data.size();
  state.offset = 8;

  PngReadStruct read(&state);
  if (read.png() == nullptr) ThrowStream("png_create_read_struct").raise();
  if (bytes.size() < 8) ThrowStream("invalid png header").raise();
  const auto signature = bytes.range(0, 8);
  if (png_sig_cmp(signature.data(), 0, 8) != 0) ThrowStream("invalid png header").raise();
  png_infop info = read.info();
  if (info == nullptr) ThrowStream("png_create_info_struct").raise();

  Header header;
  if (!ReadHeader(read.png(), info, &state, &header)) RaiseLibpngError(state);
  if (header.width < 1 || header.width > kMaxSide || header.height < 1 || header.height > kMaxSide) {
    (ThrowStream("invalid size ") << header.width << " " << header.height).raise();
  }

  // Palettes become RGB, with alpha when they carry transparency. Grey and
  // RGB images carry theirs as one tRNS colour, which becomes alpha too
  // rather than being dropped.
  bool hasAlpha = (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 || header.hasTrns;
  const bool isColor = (header.colorType & PNG_COLOR_MASK_COLOR) != 0;
  ImageFormat format = ImageFormat::R8;
  bool grayToRgb = false;
  if (isColor) {
    format = hasAlpha ? ImageFormat::RGBA8 : ImageFormat::RGB8;
  } else if (hasAlpha) {
    grayToRgb = true;
    format = ImageFormat::RGBA8;
  }
  if (header.bitDepth != 8 && header.bitDepth != 16) ThrowStream("only 8-bits per component is allowed").raise();

  size_t rowBytes = 0;
  if (!SetTransforms(read.png(), info, &header, grayToRgb, &rowBytes)) RaiseLibpngError(state);
  image.allocate(format, ImageSize{header.width, header.height}, 1);
  // libpng writes exactly the row length its transformations give; it must
  // be the one the image was allocated for.
  if (rowBytes != image.rowPitch()) {
    (ThrowStream("unexpected png row length: ") << rowBytes << ", " << image.rowPitch()).raise();
  }
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 row = 0; row < header.height; ++row) rows[row] = image.layer(0) + row * rowBytes;
  if (!ReadRows(read.png(), rows.data())) RaiseLibpngError(state);
}

}  // namespace Quor
