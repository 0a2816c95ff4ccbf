// Format detection: by the first bytes of the file, PNG first.
#include <cstring>

#include "common/errors/ThrowStream.h"
#include "render/image/EncodedBytes.h"
#include "render/image/Image.h"
#include "render/image/ImageDecoders.h"

namespace Quor {

namespace {

// The caller must make sure that `length` bytes exist, since at() raises past the end. The cast
// matters for 0x89, which is negative where char is signed.
bool StartsWith(const EncodedBytes& bytes, const char* magic, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (bytes.at(i) != static_cast<uint8_t>(magic[i])) return false;
  }
  return true;
}

}  // namespace

// Each size test comes before its comparison, so a very short file counts as unknown instead of
// raising an index error. Once a signature matches, no other decoder is tried.
bool Image::decode(std::span<const uint8_t> data, bool throwIfUnknown) {
  const EncodedBytes bytes(data);
  if (bytes.size() > 8 && StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) {
    DecodePng(data, *this);
  } else if (bytes.size() > 4 && StartsWith(bytes, "DDS ", 4)) {
    DecodeDds(data, *this);
  } else if (bytes.size() >= 3 && StartsWith(bytes, "BM", 2)) {
    DecodeBmp(data, *this);
  } else {
    if (throwIfUnknown) ThrowStream("Unknown image format").raise();
    return false;
  }
  return true;
}

}  // namespace Quor
