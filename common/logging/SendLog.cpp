// Provisional sink until the collector sender lands: the console only.
#include <iostream>

#include "common/logging/LogStream.h"

namespace Quor {
void SendLog(LogLevel level, const std::string& text) noexcept {
  try {
    if (!text.empty()) std::cerr << static_cast<unsigned>(level) << " " << text << "\n";
  } catch (...) {
  }
}
}  // namespace Quor
