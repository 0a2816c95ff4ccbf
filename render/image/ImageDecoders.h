// The three decoders behind Image::decode. Each fills `image` from a whole
// encoded file or raises std::runtime_error with the reason; the fuzz target
// and the tests reach them directly too.
#pragma once

#include <cstdint>
#include <span>

namespace Quor {

class Image;

void DecodePng(std::span<const uint8_t> bytes, Image& image);
void DecodeBmp(std::span<const uint8_t> bytes, Image& image);
void DecodeDds(std::span<const uint8_t> bytes, Image& image);

}  // namespace Quor
