/*
 * Joins the three version numbers once, into a static string, so the returned pointer outlives the
 * call.
 */
#include "common/Version.h"

#include <string>

namespace Quor {
const char* LibraryVersionText() {
  static const std::string text = std::to_string(kClientVersionMajor) + "." + std::to_string(kClientVersionMinor) +
                                  "." + std::to_string(kClientVersionPatch);
  return text.c_str();
}
}  // namespace Quor
