// Reads a PNG file as RGBA8 rows, top row first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace QuorTest {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * 4 bytes per row
  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

// Nothing, with `error` set, when the file is missing or no PNG.
std::optional<RgbaImage> ReadPng(const std::filesystem::path& path, std::string& error);

}  // namespace QuorTest
