// Takes a fuzz input apart into the values a target needs, front to back.
// Once the bytes run out every value reads as zero or empty, so any prefix
// of an input is an input too, and a shrunk crash input stays a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace QuorFuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t remaining() const { return size_ - offset_; }
  bool empty() const { return offset_ >= size_; }

  uint8_t byte() { return empty() ? 0 : data_[offset_++]; }
  bool flag() { return (byte() & 1) != 0; }

  // Little-endian, as many bytes as T has (fewer when the input ends).
  template <class T>
  T integer() {
    static_assert(std::is_integral_v<T>);
    std::make_unsigned_t<T> value = 0;
    for (size_t i = 0; i < sizeof(T) && !empty(); ++i) value |= static_cast<std::make_unsigned_t<T>>(byte()) << (8 * i);
    return static_cast<T>(value);
  }
  // A value in [low, high] (low <= high).
  template <class T>
  T inRange(T low, T high) {
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    // Only as many bytes as the span needs.
    uint64_t raw = 0;
    for (uint64_t left = span; left != 0 && !empty(); left >>= 8) raw = (raw << 8) | byte();
    return static_cast<T>(static_cast<uint64_t>(low) + (span == UINT64_MAX ? raw : raw % (span + 1)));
  }
  // A length byte (up to `limit`), then that many bytes.
  std::string text(size_t limit = 255) {
    size_t length = byte();
    if (length > limit) length = limit;
    return bytes(length);
  }
  // Exactly `length` bytes, or what is left.
  std::string bytes(size_t length) {
    if (length > remaining()) length = remaining();
    std::string out(reinterpret_cast<const char*>(data_ + offset_), length);
    offset_ += length;
    return out;
  }
  // Fills `out` with the next bytes, zeros past the end.
  void fill(void* out, size_t length) {
    const size_t have = length < remaining() ? length : remaining();
    std::memcpy(out, data_ + offset_, have);
    std::memset(static_cast<uint8_t*>(out) + have, 0, length - have);
    offset_ += have;
  }
  std::string rest() { return bytes(remaining()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace QuorFuzz
