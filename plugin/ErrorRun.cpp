#include "plugin/ErrorRun.h"

#include "common/logging/LogStream.h"

namespace Quor {

void ErrorRun::record(QuorPublic::ErrorCode code) {
  if (code != QuorPublic::ErrorCode::None && code == code_) {
    ++count_;
    return;
  }
  end();
  if (code == QuorPublic::ErrorCode::None) return;
  // Like every line of the shell: Debug.
  LogStream(LogLevel::Debug, prefix_) << code;
  code_ = code;
  count_ = 1;
}

void ErrorRun::end() {
  // A run of one said all there was to say with its first line.
  if (count_ > 1) LogStream(LogLevel::Debug, prefix_) << code_ << ": " << count_ << " times in a row";
  code_ = QuorPublic::ErrorCode::None;
  count_ = 0;
}

}  // namespace Quor
