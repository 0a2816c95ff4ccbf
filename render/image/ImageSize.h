// The size of a decoded image in pixels.
#pragma once

#include <cstdint>
#include <ostream>

namespace Quor {

struct ImageSize {
  uint64_t width = 0;
  uint64_t height = 0;

  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// "ImageSize(" + width + ", " + height + ")": what ThrowStream and LogStream
// print for a size.
std::ostream& operator<<(std::ostream& out, const ImageSize& size);

}  // namespace Quor
