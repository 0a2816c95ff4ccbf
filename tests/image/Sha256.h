// SHA-256 of a byte string, as lower-case hex: the hash the oracle table of
// the test images uses.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace QuorTest {

std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace QuorTest
