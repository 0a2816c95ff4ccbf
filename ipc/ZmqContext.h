// The process-wide libzmq context that every socket of the module lives in.
#pragma once

namespace Quor {

class ZmqContext {
 public:
  // The context, created with one I/O thread by the first caller; concurrent
  // first calls create exactly one. A failed creation throws
  // "zmq_init failed: " + result text, and the next call tries again.
  // The context is never terminated: sockets may be closed by static
  // destructors (or not at all, as the log sender's), and terminating would
  // block on them.
  static void* get();

  ZmqContext() = delete;
};

}  // namespace Quor
