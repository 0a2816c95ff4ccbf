/*
 * Checks each read of an encoded file against its end and builds integers byte by byte, so neither
 * the alignment of the data nor the byte order of the host matters.
 */
#include "render/image/EncodedBytes.h"

#include "common/errors/ThrowStream.h"

namespace Quor {

void EncodedBytes::check(uint64_t offset, uint64_t count) const {
  const uint64_t length = bytes_.size();
  // Subtracting from the length avoids the wrap that offset + count could suffer. With 10 bytes,
  // reading 4 at offset 6 passes, and at 7 it fails with index 10.
  if (count == 0 || (offset < length && count <= length - offset)) return;
  // The first index of the read that is missing.
  const uint64_t index = offset < length ? length : offset;
  (ThrowStream("Out of bounds index: ") << index << " of " << length).raise();
}

uint8_t EncodedBytes::at(uint64_t index) const {
  check(index, 1);
  return bytes_[index];
}

uint16_t EncodedBytes::u16(uint64_t offset) const {
  check(offset, 2);
  return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

uint32_t EncodedBytes::u32(uint64_t offset) const {
  check(offset, 4);
  // Each byte is widened to unsigned first; shifted as an int, a top byte of 128 or more would
  // reach the sign bit.
  return static_cast<uint32_t>(bytes_[offset]) | static_cast<uint32_t>(bytes_[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes_[offset + 2]) << 16 | static_cast<uint32_t>(bytes_[offset + 3]) << 24;
}

int32_t EncodedBytes::i32(uint64_t offset) const { return static_cast<int32_t>(u32(offset)); }

std::span<const uint8_t> EncodedBytes::range(uint64_t offset, uint64_t count) const {
  check(offset, count);
  // An empty read passes the check at any offset, but subspan must not be given one beyond the
  // end.
  if (count == 0) return {};
  return bytes_.subspan(offset, count);
}

}  // namespace Quor
