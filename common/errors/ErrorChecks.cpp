#include "common/errors/ErrorChecks.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"

namespace Quor {

using QuorPublic::ErrorCode;

void CheckError(ErrorCode code, const char* context) {
  if (code == ErrorCode::None) return;
  (ThrowStream(context ? context : "CheckError") << ": " << code).raise();
}

void WarnError(ErrorCode code, const char* context, const ErrorCode* ignored, size_t ignoredCount) noexcept {
  if (code == ErrorCode::None) return;
  if (ignored) {
    for (size_t i = 0; i < ignoredCount; ++i) {
      if (ignored[i] == code) return;
    }
  }
  try {
    LogStream(LogLevel::Warning, context ? context : "WarnError") << ": " << code;
  } catch (...) {
    // Building the text can only fail for lack of memory; a warning is not
    // worth more than that.
  }
}

void FatalError(std::string_view context) noexcept {
  std::string text = CurrentExceptionText();
  try {
    if (context.empty()) {
      LogStream(LogLevel::Error, "Fatal error: ") << text;
    } else {
      LogStream(LogLevel::Error, "Fatal error in ") << context << ": " << text;
    }
  } catch (...) {
  }
  // The log sink sends from its own thread; give the record time to leave.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::exit(123);
}

}  // namespace Quor
