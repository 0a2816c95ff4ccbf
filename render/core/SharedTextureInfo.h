// 128 bytes that name a shared texture to another process. For a Direct3D 11
// shared texture the first 8 bytes hold its legacy shared handle and the rest
// is zero. Copied byte for byte into the compositor's layer records.
#pragma once

#include <cstdint>
#include <cstring>

namespace Quor {

struct SharedTextureInfo {
  uint8_t bytes[128] = {};

  static SharedTextureInfo fromHandle(uint64_t handle) noexcept {
    SharedTextureInfo info;
    std::memcpy(info.bytes, &handle, sizeof handle);
    return info;
  }
  uint64_t handle() const noexcept {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
};
static_assert(sizeof(SharedTextureInfo) == 128, "SharedTextureInfo is a 128-byte record");

}  // namespace Quor
