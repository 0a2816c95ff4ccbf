// The outcome of one libzmq call, and its text form for errors and log lines.
#pragma once

#include <string>

namespace Quor {

struct ZmqResult {
  // The call's integer result; for calls that return a handle, 0 for a
  // handle and kNullHandle for a null one.
  int result = 0;
  // zmq_errno() taken right after the call; 0 when the result is not negative.
  int error = 0;

  static constexpr int kNullHandle = -999;

  // Must be called right after the libzmq call, before anything else can
  // touch errno.
  static ZmqResult Of(int result);
  static ZmqResult OfHandle(const void* handle);

  bool failed() const { return result < 0; }

  // The result in decimal; for a failure followed by "/" and the error's
  // name (for example "-1/EAGAIN"), or its number when it has no name here.
  std::string text() const;
};

// The name written for a libzmq error number, or an empty string.
const char* ZmqErrorName(int error);

}  // namespace Quor
