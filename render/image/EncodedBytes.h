// A read-only view of an encoded file in which every read is checked
// against the end: the decoders never index the input directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Quor {

class EncodedBytes {
 public:
  explicit EncodedBytes(std::span<const uint8_t> bytes) noexcept : bytes_(bytes) {}

  size_t size() const noexcept { return bytes_.size(); }

  // Each of these raises "Out of bounds index: " + index + " of " + length
  // for the first index of the read that lies past the end.
  uint8_t at(uint64_t index) const;
  uint16_t u16(uint64_t offset) const;  // little-endian
  uint32_t u32(uint64_t offset) const;  // little-endian
  int32_t i32(uint64_t offset) const;   // little-endian
  // `count` bytes from `offset`.
  std::span<const uint8_t> range(uint64_t offset, uint64_t count) const;

 private:
  void check(uint64_t offset, uint64_t count) const;

  std::span<const uint8_t> bytes_;
};

}  // namespace Quor
