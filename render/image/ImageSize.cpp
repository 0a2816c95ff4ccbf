/*
 * Prints a size width first, as in ImageSize(640, 480).
 */
#include "render/image/ImageSize.h"

namespace Quor {

std::ostream& operator<<(std::ostream& out, const ImageSize& size) {
  return out << "ImageSize(" << size.width << ", " << size.height << ")";
}

}  // namespace Quor
