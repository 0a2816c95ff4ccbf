// The library version, as the log client announces it ("0.17.0").
#pragma once

namespace Quor {
inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 17;
inline constexpr int kVersionPatch = 0;
const char* LibraryVersionText();
}  // namespace Quor
