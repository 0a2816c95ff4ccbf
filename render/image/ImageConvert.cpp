// Pixel-format conversions and the vertical flip that the backends apply
// before an upload.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/errors/ThrowStream.h"
#include "render/image/Image.h"

namespace Quor {

namespace {

// A permitted conversion, and whether the first and third bytes of each pixel trade places in it.
struct Rule {
  ImageFormat source;
  ImageFormat target;
  bool swapRedBlue;
};

// Three- and four-channel formats among themselves; four to three drops
// alpha and has no rule.
constexpr Rule kRules[] = {
    {ImageFormat::RGB8, ImageFormat::BGR8, true},    {ImageFormat::RGB8, ImageFormat::RGBA8, false},
    {ImageFormat::RGB8, ImageFormat::BGRA8, true},   {ImageFormat::BGR8, ImageFormat::RGB8, true},
    {ImageFormat::BGR8, ImageFormat::RGBA8, true},   {ImageFormat::BGR8, ImageFormat::BGRA8, false},
    {ImageFormat::RGBA8, ImageFormat::BGRA8, true},  {ImageFormat::BGRA8, ImageFormat::RGBA8, true},
};

// Converts one row of pixels; the channel counts and the swap are fixed at compile time. A BGR8
// pixel 10, 20, 30 becomes 30, 20, 10, 255 in RGBA8. With a swap, out[0] is written before in[0]
// is read, so the two rows must not be the same memory.
template <size_t In, size_t Out, bool Swap>
void ConvertRow(const uint8_t* in, uint8_t* out, uint64_t pixels) {
  for (uint64_t i = 0; i < pixels; ++i, in += In, out += Out) {
    out[0] = Swap ? in[2] : in[0];
    out[1] = in[1];
    out[2] = Swap ? in[0] : in[2];
    if constexpr (Out == 4) out[3] = In == 4 ? in[3] : 255;
  }
}

using RowFunction = void (*)(const uint8_t*, uint8_t*, uint64_t);

// Covers only the combinations that kRules contains: four channels to four always swaps, and four
// to three never gets here. A rule of another kind needs its own branch, or it would run the wrong
// function.
RowFunction RowFunctionFor(size_t in, size_t out, bool swap) {
  if (in == 3 && out == 3) return &ConvertRow<3, 3, true>;  // only swapping pairs exist
  if (in == 3 && out == 4) return swap ? &ConvertRow<3, 4, true> : &ConvertRow<3, 4, false>;
  return &ConvertRow<4, 4, true>;
}

}  // namespace

void Image::convert(const Image& source, Image& target, ImageFormat targetFormat) {
  if (!source.hasPixels()) ThrowStream("Image is invalid").raise();
  if (source.format() == targetFormat) {
    // The assignment also packs the rows, and does nothing when source and target are the same
    // image.
    target = source;
    return;
  }
  const Rule* rule = nullptr;
  for (const Rule& candidate : kRules) {
    if (candidate.source == source.format() && candidate.target == targetFormat) rule = &candidate;
  }
  if (rule == nullptr) ThrowStream("Unsupported conversion").raise();
  // Allocating the target would otherwise release or relabel the very pixels still to be read. The
  // copy has its own address, so the nested call does not come back to this branch.
  if (&source == &target) {
    // Converting in place: the rows are read from a copy.
    const Image copy(source);
    convert(copy, target, targetFormat);
    return;
  }
  const size_t layerCount = source.layerCount();
  target.allocate(targetFormat, source.size(), layerCount);
  const size_t in = BitsPerPixel(source.format()) / 8;
  const size_t out = BitsPerPixel(targetFormat) / 8;
  const RowFunction convertRow = RowFunctionFor(in, out, rule->swapRedBlue);
  const uint64_t width = source.size().width;
  // The target already has its new format, size and layers; there are no pixels to convert.
  if (width == 0) return;
  // The two pitches differ in general: 5 pixels of RGB8 may sit in padded rows of 16 bytes, while
  // the BGRA8 target uses 20.
  const uint64_t sourcePitch = source.rowPitch();
  const uint64_t targetPitch = target.rowPitch();
  for (size_t i = 0; i < layerCount; ++i) {
    const uint8_t* from = source.layer(i);
    uint8_t* to = target.layer(i);
    for (uint64_t row = 0; row < source.size().height; ++row) {
      convertRow(from + row * sourcePitch, to + row * targetPitch, width);
    }
  }
}

void Image::flipVertically() {
  // DXT1 bytes are ordered by 4x4 blocks, so swapping rows of one pitch would tear the blocks
  // apart.
  if (format_ == ImageFormat::DXT1) return;
  BitsPerPixel(format_);  // raises for a value that is no format
  const uint64_t pitch = rowPitch();
  const uint64_t height = size_.height;
  if (pitch == 0) return;  // rows of width 0
  std::vector<uint8_t> scratch(pitch);
  for (size_t i = 0; i < layerCount(); ++i) {
    uint8_t* pixels = layers_[i];
    // `bottom` is one past the last row not yet swapped. With 5 rows, 0 trades with 4 and 1 with
    // 3, then the loop stops and row 2 stays. Heights 0 and 1 swap nothing.
    for (uint64_t top = 0, bottom = height; top + 1 < bottom; ++top) {
      --bottom;
      std::memcpy(scratch.data(), pixels + top * pitch, pitch);
      std::memcpy(pixels + top * pitch, pixels + bottom * pitch, pitch);
      std::memcpy(pixels + bottom * pitch, scratch.data(), pitch);
    }
  }
}

}  // namespace Quor
