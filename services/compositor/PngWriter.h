// Writes an RGBA image as PNG through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QuorCompositor {

// `rgba` holds width * height * 4 bytes, top row first. Written to a
// temporary file beside `path` and renamed, so a reader never sees half a
// file. Returns an error text, empty on success.
std::string WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace QuorCompositor
