// The module's libzmq sockets: one owner class in two kinds, the request
// socket of the remote requester and the push socket of the log sender.
//
// A socket has no lock of its own: its owner serialises every call (the
// request socket is used by one thread at a time, handed over under its
// requester's queue mutex; the push socket only under the log sender's lock). Failures of libzmq calls throw
// std::runtime_error naming the call and the ZmqResult text; destruction
// never throws and logs failures instead.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "common/platform/Optional.h"

struct zmq_msg_t;

namespace Quor {

class ZmqSocket {
 public:
  // Creates the socket in the process-wide context; a null socket throws
  // "zmq_socket failed: " + result text. Does not connect.
  ZmqSocket(const std::string& endpoint, int socketType);

  ZmqSocket(ZmqSocket&& other) noexcept;
  ZmqSocket& operator=(ZmqSocket&& other) noexcept;
  ZmqSocket(const ZmqSocket&) = delete;
  ZmqSocket& operator=(const ZmqSocket&) = delete;

  // Closes the socket, then the receive message if one was ever made; logs
  // failures at level Error.
  ~ZmqSocket() noexcept;

  // A 4-byte integer option (ZMQ_LINGER, ZMQ_SNDTIMEO, ...).
  void setOption(int option, int value);
  void connect();

  // One frame, flags 0. Every failure throws, the would-block case included.
  void send(std::span<const char> data);

  // Sets the send time-out, then sends one frame: false when the time-out
  // ran out (EAGAIN), true when sent; any other failure throws.
  [[nodiscard]] bool trySend(std::span<const char> data, int timeoutMs);

  // Waits up to timeoutMs for input on this socket alone and receives it;
  // nothing when none arrived in time.
  [[nodiscard]] Optional<std::span<const char>> poll(int timeoutMs);

  // Receives one frame. A zero-length frame is the empty span (null, 0).
  [[nodiscard]] std::span<const char> receive();

  // Sends one frame and waits for one reply, all within timeoutMs. Nothing
  // when the send timed out or no reply came in time. However long the send
  // took, the reply is polled for at least 1 ms.
  [[nodiscard]] Optional<std::span<const char>> request(std::span<const char> data, int timeoutMs);

  const std::string& endpoint() const { return endpoint_; }
  // The libzmq socket, for calls this class does not wrap. Owned here.
  void* handle() { return socket_; }

  // The spans returned by poll, receive and request point into this socket's
  // receive message: valid until the next receive on it or its destruction.

 private:
  void close() noexcept;

  std::string endpoint_;
  void* socket_ = nullptr;
  // Made and initialised on the first receive; non-null means "close it".
  std::unique_ptr<zmq_msg_t> receiveMessage_;
};

// ZMQ_REQ with linger 0 and a reconnect interval of 10 ms growing to 100 ms,
// connected to the endpoint.
class ZmqReqSocket : public ZmqSocket {
 public:
  explicit ZmqReqSocket(const std::string& endpoint);
};

// ZMQ_PUSH with send time-out 0 (a send that would block fails at once) and
// the given linger, connected to the endpoint.
class ZmqPushSocket : public ZmqSocket {
 public:
  ZmqPushSocket(const std::string& endpoint, int lingerMs);
};

}  // namespace Quor
