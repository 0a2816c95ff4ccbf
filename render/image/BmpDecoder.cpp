// Uncompressed 24- and 32-bit bitmaps: a 14-byte file header, a 40-byte
// info header (longer ones are read for their first 40 bytes), the pixels
// at the file header's data offset.
#include <cstdlib>
#include <cstring>

#include "common/errors/ThrowStream.h"
#include "render/image/EncodedBytes.h"
#include "render/image/Image.h"
#include "render/image/ImageDecoders.h"

namespace Quor {

namespace {

constexpr uint64_t kHeadersSize = 14 + 40;

}  // namespace

void DecodeBmp(std::span<const uint8_t> data, Image& image) {
  const EncodedBytes bytes(data);
  if (bytes.size() < kHeadersSize) (ThrowStream("Bitmap is too small for header: ") << bytes.size()).raise();
  const uint32_t dataOffset = bytes.u32(10);
  const int32_t width = bytes.i32(18);
  const int32_t height = bytes.i32(22);
  const uint16_t planes = bytes.u16(26);
  const uint16_t bits = bytes.u16(28);
  const uint32_t compression = bytes.u32(30);
  const uint32_t sizeField = bytes.u32(34);

  if (planes != 1) (ThrowStream("Invalid number of planes: ") << planes).raise();
  if (compression != 0) (ThrowStream("Only uncompressed bitmaps are supported currently: ") << compression).raise();
  if (width < 0 || height == 0) (ThrowStream("Invalid image size ") << width << " " << height).raise();
  // A negative height means the rows are stored top row first.
  const bool topFirst = height < 0;
  const uint64_t rows = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(height)));
  ImageFormat format;
  if (bits == 32) {
    format = ImageFormat::BGRA8;
  } else if (bits == 24) {
    format = ImageFormat::BGR8;
  } else {
    (ThrowStream("Only 32 or 24 bit RGB bitmaps are supported currently: ") << bits).raise();
  }

  // Both factors fit in 32 bits, so neither product overflows 64.
  const uint64_t rowLength = static_cast<uint64_t>(width) * bits / 8;
  const uint64_t packedSize = rows * rowLength;
  if (sizeField != 0 && sizeField != packedSize) {
    (ThrowStream("Unexpected bitmap size: ") << packedSize << ", " << sizeField).raise();
  }
  // Without a size field the rows are taken as bitmaps store them, each
  // padded to a multiple of 4 bytes; a size field that counts the packed
  // rows says there is no padding.
  const uint64_t stride = sizeField == 0 ? (rowLength + 3) / 4 * 4 : rowLength;
  const uint64_t needed = rows == 0 ? 0 : (rows - 1) * stride + rowLength;
  // Checked before allocating: the pixels must all be there, so a header
  // cannot ask for more memory than the file itself holds.
  if (bytes.size() < dataOffset || bytes.size() - dataOffset < needed) ThrowStream("Image length is too small").raise();

  image.allocate(format, ImageSize{static_cast<uint64_t>(width), rows}, 1);
  // Rows of width 0 hold nothing, however many a header claims.
  if (rowLength == 0) return;
  uint8_t* pixels = image.layer(0);
  for (uint64_t row = 0; row < rows; ++row) {
    const uint64_t target = topFirst ? row : rows - 1 - row;
    const auto source = bytes.range(dataOffset + row * stride, rowLength);
    std::memcpy(pixels + target * rowLength, source.data(), rowLength);
  }
}

}  // namespace Quor
