// DXT1 cube maps in a DDS file: the "DDS " magic, the 124-byte header, then
// the six faces (+X, -X, +Y, -Y, +Z, -Z), one level each.
#include <cstring>

#include "common/errors/ThrowStream.h"
#include "render/image/EncodedBytes.h"
#include "render/image/Image.h"
#include "render/image/ImageDecoders.h"

namespace Quor {

namespace {

// Offsets from the start of the file (the magic counts).
constexpr uint64_t kHeaderSizeAt = 4;
constexpr uint64_t kFlagsAt = 8;
constexpr uint64_t kHeightAt = 12;
constexpr uint64_t kWidthAt = 16;
constexpr uint64_t kDepthAt = 24;
constexpr uint64_t kMipMapCountAt = 28;
constexpr uint64_t kPixelFormatSizeAt = 76;
constexpr uint64_t kPixelFormatFlagsAt = 80;
constexpr uint64_t kFourCcAt = 84;
constexpr uint64_t kCapsAt = 108;
constexpr uint64_t kCaps2At = 112;
constexpr uint64_t kMinimumLength = 4 + 124;

constexpr uint32_t kFlagCaps = 0x1;
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagWidth = 0x4;
constexpr uint32_t kFlagPixelFormat = 0x1000;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagDepth = 0x800000;

constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipMap = 0x400000;

constexpr uint32_t kCaps2CubeMap = 0x200;
// One bit for each of the six faces. The check compares against the whole mask, so a file that
// lacks even one face is refused.
constexpr uint32_t kCaps2AllFaces = 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
constexpr uint32_t kCaps2Volume = 0x200000;

constexpr uint32_t kPixelFormatFourCc = 0x4;

constexpr uint32_t kMaxWidth = 4096;
// Not 4096: the largest height the format accepts is 4094.
constexpr uint32_t kMaxHeight = 4094;

[[noreturn]] void Fail(const char* text) { ThrowStream(text).raise(); }

}  // namespace

// Runs every check on the header and the data length before it touches the image, so a file
// refused here leaves the image as it was.
void DecodeDds(std::span<const uint8_t> data, Image& image) {
  const EncodedBytes bytes(data);
  if (bytes.size() < 4) Fail("bad data");
  // From here on the fixed-offset reads cannot run past the end: the last of them, caps2, ends at
  // byte 116 of at least 128.
  if (bytes.size() < kMinimumLength) Fail("truncated header");
  const uint32_t headerSize = bytes.u32(kHeaderSizeAt);
  // The size is at least 128 here, so the subtraction cannot wrap. The bound also keeps dataStart
  // within the file, which the length check below relies on.
  if (headerSize > bytes.size() - 4) Fail("invalid header size");

  const uint32_t flags = bytes.u32(kFlagsAt);
  const uint32_t caps = bytes.u32(kCapsAt);
  if ((flags & kFlagCaps) == 0) Fail("caps required");
  if ((caps & kCapsComplex) == 0) Fail("only cube maps are supported, so caps_complex must be specified");
  if ((caps & kCapsMipMap) != 0) Fail("mip maps are not supported");
  if ((caps & kCapsTexture) == 0) Fail("caps_texture is required");

  if ((flags & kFlagWidth) == 0 || (flags & kFlagHeight) == 0) Fail("width and height required");
  const uint32_t width = bytes.u32(kWidthAt);
  const uint32_t height = bytes.u32(kHeightAt);
  if (width < 1 || width > kMaxWidth || height < 1 || height > kMaxHeight) {
    (ThrowStream("invalid size: ") << width << ", " << height).raise();
  }
  // The count is read only when its flag says the field is filled in; without the flag the file
  // passes as having one level. Depth is treated the same way.
  if ((flags & kFlagMipMapCount) != 0 && bytes.u32(kMipMapCountAt) != 1) Fail("mip maps not supported");
  if ((flags & kFlagDepth) != 0 && bytes.u32(kDepthAt) != 1) Fail("depth not supported");

  const uint32_t caps2 = bytes.u32(kCaps2At);
  if ((caps2 & kCaps2CubeMap) == 0) Fail("only cube maps are supported");
  if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) Fail("only full cube maps are supported");
  if ((caps2 & kCaps2Volume) != 0) Fail("volume maps are not supported");

  if ((flags & kFlagPixelFormat) == 0) Fail("pixel format is requried");
  if (bytes.u32(kPixelFormatSizeAt) != 32) Fail("invalid pixel format size");
  if ((bytes.u32(kPixelFormatFlagsAt) & kPixelFormatFourCc) == 0) Fail("fourcc code is required");
  const auto fourCc = bytes.range(kFourCcAt, 4);
  // Compares exactly four bytes, because the code in the file has no terminating zero.
  if (std::memcmp(fourCc.data(), "DXT1", 4) != 0) Fail("only DXT1 is supported at the moment");

  // Each face is its whole 4x4 blocks (Image::layerBytes for DXT1). The data
  // is checked before the six layers are allocated.
  const uint64_t faceBytes = Image::packedLayerBytes(ImageFormat::DXT1, ImageSize{width, height});
  // The data begins after the size the header declares: 124 gives offset 128, and a longer header
  // moves the start back.
  const uint64_t dataStart = 4 + static_cast<uint64_t>(headerSize);
  // A 6x6 face takes 2x2 blocks of 8 bytes, 32 in all, so six need 192. The size limits above keep
  // a face at 8 MiB or less, so the product cannot overflow. Bytes after the last face are
  // ignored.
  if (bytes.size() - dataStart < 6 * faceBytes) Fail("insufficient data");

  image.allocate(ImageFormat::DXT1, ImageSize{width, height}, 6);
  // The layers were allocated packed with the same format and size, so each holds exactly
  // faceBytes.
  for (size_t face = 0; face < 6; ++face) {
    const auto source = bytes.range(dataStart + face * faceBytes, faceBytes);
    std::memcpy(image.layer(face), source.data(), faceBytes);
  }
}

}  // namespace Quor
