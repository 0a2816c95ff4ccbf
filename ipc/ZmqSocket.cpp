#include "ipc/ZmqSocket.h"

#include <zmq.h>

#include <chrono>
#include <utility>

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "ipc/ZmqContext.h"
#include "ipc/ZmqResult.h"

namespace Quor {

namespace {
constexpr int kReconnectIntervalMs = 10;
constexpr int kReconnectIntervalMaxMs = 100;
}  // namespace

ZmqSocket::ZmqSocket(const std::string& endpoint, int socketType) : endpoint_(endpoint) {
  void* context = ZmqContext::get();
  socket_ = zmq_socket(context, socketType);
  ZmqResult result = ZmqResult::OfHandle(socket_);
  if (result.failed()) (ThrowStream("zmq_socket failed: ") << result.text()).raise();
}

ZmqSocket::ZmqSocket(ZmqSocket&& other) noexcept
    : endpoint_(std::move(other.endpoint_)),
      socket_(std::exchange(other.socket_, nullptr)),
      receiveMessage_(std::move(other.receiveMessage_)) {}

ZmqSocket& ZmqSocket::operator=(ZmqSocket&& other) noexcept {
  if (this != &other) {
    close();
    endpoint_ = std::move(other.endpoint_);
    socket_ = std::exchange(other.socket_, nullptr);
    receiveMessage_ = std::move(other.receiveMessage_);
  }
  return *this;
}

ZmqSocket::~ZmqSocket() noexcept { close(); }

void ZmqSocket::close() noexcept {
  // Logging can in principle throw (allocation); nothing may leave here.
  try {
    if (socket_) {
      ZmqResult result = ZmqResult::Of(zmq_close(std::exchange(socket_, nullptr)));
      if (result.failed()) LogStream(LogLevel::Error, "zmq_close failed: ") << result.text();
    }
    if (receiveMessage_) {
      ZmqResult result = ZmqResult::Of(zmq_msg_close(receiveMessage_.get()));
      receiveMessage_.reset();
      if (result.failed()) LogStream(LogLevel::Error, "zmq_msg_close failed: ") << result.text();
    }
  } catch (...) {
  }
}

void ZmqSocket::setOption(int option, int value) {
  ZmqResult result = ZmqResult::Of(zmq_setsockopt(socket_, option, &value, sizeof value));
  if (result.failed()) {
    (ThrowStream("zmq_setsockopt( ") << option << ", " << value << ") failed: " << result.text()).raise();
  }
}

void ZmqSocket::connect() {
  ZmqResult result = ZmqResult::Of(zmq_connect(socket_, endpoint_.c_str()));
  if (result.failed()) (ThrowStream("zmq_connect(") << endpoint_ << ") failed: " << result.text()).raise();
}

void ZmqSocket::send(std::span<const char> data) {
  ZmqResult result = ZmqResult::Of(zmq_send(socket_, data.data(), data.size(), 0));
  // The missing ")" is the established text of this failure; log filters
  // match on it.
  if (result.failed()) (ThrowStream("zmq_send(") << endpoint_ << " failed: " << result.text()).raise();
}

bool ZmqSocket::trySend(std::span<const char> data, int timeoutMs) {
  setOption(ZMQ_SNDTIMEO, timeoutMs);
  ZmqResult result = ZmqResult::Of(zmq_send(socket_, data.data(), data.size(), 0));
  if (!result.failed()) return true;
  if (result.error == EAGAIN) return false;
  (ThrowStream("zmq_send(") << endpoint_ << ") failed: " << result.text()).raise();
}

Optional<std::span<const char>> ZmqSocket::poll(int timeoutMs) {
  zmq_pollitem_t item{};
  item.socket = socket_;
  item.events = ZMQ_POLLIN;
  ZmqResult result = ZmqResult::Of(zmq_poll(&item, 1, timeoutMs));
  if (result.failed()) (ThrowStream("zmq_poll failed: ") << result.text()).raise();
  if (!(item.revents & ZMQ_POLLIN)) return {};
  return receive();
}

std::span<const char> ZmqSocket::receive() {
  if (!receiveMessage_) {
    auto message = std::make_unique<zmq_msg_t>();
    ZmqResult result = ZmqResult::Of(zmq_msg_init(message.get()));
    if (result.failed()) (ThrowStream("zmq_msg_init(") << endpoint_ << ") failed: " << result.text()).raise();
    receiveMessage_ = std::move(message);
  }
  ZmqResult result = ZmqResult::Of(zmq_msg_recv(receiveMessage_.get(), socket_, 0));
  // Two blanks before the result text: the established text of this failure.
  if (result.failed()) (ThrowStream("zmq_poll failed: ") << " " << result.text()).raise();
  size_t size = zmq_msg_size(receiveMessage_.get());
  if (size == 0) return {};
  const char* data = static_cast<const char*>(zmq_msg_data(receiveMessage_.get()));
  if (!data) ThrowStream("zmq_msg_data failed").raise();
  return {data, size};
}

Optional<std::span<const char>> ZmqSocket::request(std::span<const char> data, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  if (!trySend(data, timeoutMs)) return {};
  auto elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  long long elapsedMs = elapsedNs / 1000000;
  long long remaining = static_cast<long long>(timeoutMs) - elapsedMs;
  // Never 0 (a reply already on its way would be missed) and above all never
  // negative, which zmq_poll takes as "wait forever".
  if (remaining < 1) remaining = 1;
  return poll(static_cast<int>(remaining));
}

ZmqReqSocket::ZmqReqSocket(const std::string& endpoint) : ZmqSocket(endpoint, ZMQ_REQ) {
  // A failure below unwinds through ~ZmqSocket, which closes the socket.
  setOption(ZMQ_LINGER, 0);
  // A refused connection is tried again after 10 ms, then after twice as
  // long each time up to 100 ms. libzmq's own first wait of 100 ms equals the
  // runtime's whole command time-out, so a service that comes up a moment
  // after the socket was made missed the first request; the growing wait
  // keeps a socket towards a peer that stays away (the compositor, often) at
  // libzmq's own rate of attempts instead of ten times it.
  setOption(ZMQ_RECONNECT_IVL, kReconnectIntervalMs);
  setOption(ZMQ_RECONNECT_IVL_MAX, kReconnectIntervalMaxMs);
  connect();
}

ZmqPushSocket::ZmqPushSocket(const std::string& endpoint, int lingerMs) : ZmqSocket(endpoint, ZMQ_PUSH) {
  setOption(ZMQ_SNDTIMEO, 0);
  setOption(ZMQ_LINGER, lingerMs);
  connect();
}

}  // namespace Quor
