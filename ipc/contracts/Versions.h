// The versions both ends of the two protocols compare: the message protocol
// version carried by every request and checked by both services, and the
// client library's own version, which the runtime reports back and the log
// client announces. Defined once here, for the module and the stand-ins.
#pragma once

#include <cstdint>

namespace Quor {

inline constexpr int32_t kProtocolVersion = 18;
inline constexpr int32_t kClientVersionMajor = 0;
inline constexpr int32_t kClientVersionMinor = 17;
inline constexpr int32_t kClientVersionPatch = 0;

}  // namespace Quor
