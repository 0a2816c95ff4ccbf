/*
 * Turns an adapter id into decimal text; the stream operator prints the same string.
 */
#include "render/core/AdapterId.h"

namespace Quor {

std::string ToString(const AdapterId& id) {
  return "Adapter(" + std::to_string(id.HighPart) + ", " + std::to_string(id.LowPart) + ")";
}

std::ostream& operator<<(std::ostream& out, const AdapterId& id) { return out << ToString(id); }

}  // namespace Quor
