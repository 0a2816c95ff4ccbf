// The error line of a render-thread callback, once per run of failures.
//
// A callback that fails every frame for the same reason (the compositor or
// the runtime away for good) would write one line a frame. A run of the same
// code writes its first line as it comes and, when the run ends (a success,
// another code, the client's end), one line with the run's length.
#pragma once

#include <cstdint>

#include "common/errors/ErrorCode.h"

namespace Quor {

class ErrorRun {
 public:
  // `prefix` is the line's fixed start, for example "[QUOR Native] Error submitting: ".
  explicit ErrorRun(const char* prefix) noexcept : prefix_(prefix) {}

  // The result of one call: None ends a run, a failure starts or extends one.
  void record(QuorPublic::ErrorCode code);
  // Ends the current run, if any.
  void end();

 private:
  const char* prefix_;
  QuorPublic::ErrorCode code_ = QuorPublic::ErrorCode::None;
  uint64_t count_ = 0;
};

}  // namespace Quor
