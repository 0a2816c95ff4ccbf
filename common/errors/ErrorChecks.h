// Turning a service's error code into an exception, a warning, or the end of
// the process.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/errors/ErrorCode.h"

namespace Quor {

// Returns for ErrorCode::None; otherwise throws std::runtime_error with
// context + ": " + ToString(code) ("CheckError" when context is null).
void CheckError(QuorPublic::ErrorCode code, const char* context = nullptr);

// Logs context + ": " + ToString(code) at level Warning ("WarnError" when
// context is null), unless code is None or one of the first ignoredCount
// entries of ignored. Never throws.
void WarnError(QuorPublic::ErrorCode code, const char* context = nullptr, const QuorPublic::ErrorCode* ignored = nullptr,
               size_t ignoredCount = 0) noexcept;

// The last resort of a catch-all handler: logs the exception in flight at
// level Error, gives the log record 100 ms to leave the process, and exits
// with code 123. No graceful shutdown is attempted.
[[noreturn]] void FatalError(std::string_view context) noexcept;

}  // namespace Quor
