// The exception type of the public interface. The module never throws it; it
// is understood when caught (CurrentExceptionText prints its code).
#pragma once

#include <exception>

#include "common/errors/ErrorCode.h"

namespace QuorPublic {

// The code sits directly behind the std::exception base: nothing else may be
// added to this struct.
struct Exception : std::exception {
  explicit Exception(ErrorCode errorCode) noexcept : code(errorCode) {}
  const char* what() const noexcept override { return "QuorPublic::Exception"; }

  ErrorCode code;
};

}  // namespace QuorPublic
