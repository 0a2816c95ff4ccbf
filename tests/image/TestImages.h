// Helpers of the image tests: the test data folder, reading files, and an
// image as the plain RGBA8 bytes the oracle table hashes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "render/image/Image.h"

namespace QuorTest {

// The folder of test images (tests/image/data), or nothing when this build
// cannot see it.
std::optional<std::filesystem::path> ImageDataDir();

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// Layer `layer` as width x height x 4 bytes, R, G, B, A, top row first, no
// padding. Grey gives (v, v, v, 255); three-channel formats alpha 255; with
// ignoreAlpha the fourth byte of four-channel formats counts as 255 too (a
// 32-bit bitmap's fourth byte is not alpha to the oracle). DXT1 blocks are
// decoded with the oracle's rules (RGB565 widened by bit replication,
// interpolation truncated).
std::vector<uint8_t> ToRgba(const Quor::Image& image, size_t layer, bool ignoreAlpha = false);

// The message of the exception that `decode` raises, or "(decoded)".
std::string DecodeError(Quor::Image& image, const std::vector<uint8_t>& bytes);

}  // namespace QuorTest
