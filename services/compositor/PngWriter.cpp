/*
 * Checks the pixel count, encodes into a temporary file through libpng, then renames it over the
 * target. libpng reports errors by a jump rather than a return value, so Encode turns that jump
 * into false and leaves the text in WriteState for WritePng to return.
 */
#include "services/compositor/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace QuorCompositor {

namespace {

struct WriteState {
  std::string error;
};

// libpng requires that its error handler does not return. The text is stored first, then the jump
// lands at the setjmp in Encode.
void OnError(png_structp png, png_const_charp message) {
  static_cast<WriteState*>(png_get_error_ptr(png))->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Kept apart from WritePng so that no object with a destructor lives in the
// frame that setjmp returns to.
bool Encode(std::FILE* file, int width, int height, const std::vector<uint8_t>& rgba, WriteState& state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (!png) {
    state.error = "png_create_write_struct failed";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    state.error = "png_create_info_struct failed";
    return false;
  }
  // Zero on the direct call, nonzero when OnError jumps back from one of the libpng calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Level 1 is zlib's fastest compression, at the price of a larger file.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + row * static_cast<size_t>(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // Encode reads rows by pointer without a bounds check, so the size must match exactly: 2 x 2
  // pixels need 16 bytes.
  if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return "image size does not match its pixels";
  }
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return "cannot write " + temporary;
  WriteState state;
  const bool encoded = Encode(file, width, height, rgba, state);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (!encoded || !closed) {
    std::filesystem::remove(temporary, ec);
    return encoded ? "cannot write " + temporary : state.error;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return "cannot rename " + temporary + " to " + path;
  }
  return {};
}

}  // namespace QuorCompositor
