#include "ipc/ZmqResult.h"

#include <zmq.h>

#include <cerrno>

namespace Quor {

ZmqResult ZmqResult::Of(int result) {
  // Read errno first: nothing may run between the call and this point.
  int error = result < 0 ? zmq_errno() : 0;
  return ZmqResult{result, error};
}

ZmqResult ZmqResult::OfHandle(const void* handle) {
  if (handle) return ZmqResult{0, 0};
  int error = zmq_errno();
  return ZmqResult{kNullHandle, error};
}

const char* ZmqErrorName(int error) {
  // The C library's macros, not fixed numbers: on Windows they are 4, 11, 14,
  // 128 and 129, but elsewhere ENOTSOCK and ENOTSUP have other values (and
  // 128 means something else), so fixed numbers would name the wrong error.
  switch (error) {
    case EINTR: return "EINTR";
    case EAGAIN: return "EAGAIN";
    case EFAULT: return "EFAULT";
    case ENOTSOCK: return "ENOTSOCK";
    case ENOTSUP: return "ENOTSUP";
    case EFSM: return "EFSM";
    case ETERM: return "ETERM";
    default: return "";
  }
}

std::string ZmqResult::text() const {
  std::string out = std::to_string(result);
  if (result >= 0) return out;
  out += '/';
  const char* name = ZmqErrorName(error);
  out += *name ? std::string(name) : std::to_string(error);
  return out;
}

}  // namespace Quor
