// A graphics adapter's LUID: the layout of the Windows LUID.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace Quor {

struct AdapterId {
  uint32_t LowPart = 0;
  int32_t HighPart = 0;
};
static_assert(sizeof(AdapterId) == 8, "AdapterId is the 8 bytes of a LUID");

// Equal when the 8 bytes are equal.
inline bool operator==(const AdapterId& a, const AdapterId& b) noexcept {
  return std::memcmp(&a, &b, sizeof(AdapterId)) == 0;
}
inline bool operator!=(const AdapterId& a, const AdapterId& b) noexcept { return !(a == b); }

// "Adapter(" HighPart ", " LowPart ")": signed, then unsigned decimal.
std::string ToString(const AdapterId& id);
std::ostream& operator<<(std::ostream& out, const AdapterId& id);

}  // namespace Quor
