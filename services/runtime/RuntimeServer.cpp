#include "services/runtime/RuntimeServer.h"

#include <zmq.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "src/RuntimeCommon/MessageSerialization.h"

namespace QuorRuntime {

namespace {

struct Frame {
  zmq_msg_t message;
  Frame() { zmq_msg_init(&message); }
  ~Frame() { zmq_msg_close(&message); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  std::string text() { return std::string(static_cast<const char*>(zmq_msg_data(&message)), zmq_msg_size(&message)); }
};

}  // namespace

RuntimeServer::RuntimeServer(RuntimeService& service, const RuntimeOptions& options, int port)
    : service_(service), options_(options) {
  context_ = zmq_ctx_new();
  socket_ = zmq_socket(context_, ZMQ_ROUTER);
  const int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  // No command comes near this; a peer that sends more is disconnected
  // instead of making the runtime hold its bytes.
  const int64_t maxMessage = 1 << 20;
  zmq_setsockopt(socket_, ZMQ_MAXMSGSIZE, &maxMessage, sizeof maxMessage);
  const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
  if (zmq_bind(socket_, endpoint.c_str()) != 0) {
    const std::string reason = zmq_strerror(zmq_errno());
    zmq_close(socket_);
    zmq_ctx_term(context_);
    socket_ = context_ = nullptr;
    throw std::runtime_error("cannot listen on " + endpoint + ": " + reason);
  }
}

RuntimeServer::~RuntimeServer() {
  if (socket_) zmq_close(socket_);
  if (context_) zmq_ctx_term(context_);
}

void RuntimeServer::run(const std::atomic<bool>& stop) {
  auto lastSweep = std::chrono::steady_clock::now();
  while (!stop.load()) {
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    const int ready = zmq_poll(&item, 1, 100);
    if (ready < 0 && zmq_errno() != EINTR) throw std::runtime_error(std::string("poll failed: ") + zmq_strerror(zmq_errno()));
    if (ready > 0) {
      while (serveOne()) {
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSweep > std::chrono::milliseconds(500)) {
      lastSweep = now;
      service_.forgetSilentClients();
    }
  }
}

bool RuntimeServer::serveOne() {
  // A request from a REQ peer: identity, empty delimiter, payload.
  std::vector<std::string> frames;
  for (;;) {
    Frame frame;
    if (zmq_msg_recv(&frame.message, socket_, ZMQ_DONTWAIT) < 0) {
      if (frames.empty()) return false;  // nothing waiting (or interrupted)
      continue;
    }
    frames.push_back(frame.text());
    if (!zmq_msg_more(&frame.message)) break;
  }
  if (frames.size() < 3 || !frames[frames.size() - 2].empty()) return true;  // not a REQ envelope: ignore
  ++requests_;
  if (options_.dropEvery > 0 && requests_ % static_cast<uint64_t>(options_.dropEvery) == 0) return true;

  std::string reply;
  if (options_.garbageEvery > 0 && requests_ % static_cast<uint64_t>(options_.garbageEvery) == 0) {
    // Bytes that are no ServerResponse: a field tag whose value runs past the end.
    reply.assign(1, '\x0a');
    reply += '\x7f';
    for (int i = 0; i < 6; ++i) {
      garbageSeed_ = garbageSeed_ * 6364136223846793005ull + 1442695040888963407ull;
      reply += static_cast<char>(garbageSeed_ >> 56);
    }
  } else {
    reply = service_.answer(frames.back());
    if (options_.errorCode) {
      Quor::ServerResponse response;
      response.ParseFromString(reply);
      response.set_error(true);
      response.set_errorcode(*options_.errorCode);
      (void)Quor::SerializeMessage(response, reply);
    }
  }
  if (options_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.delayMs));
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    zmq_send(socket_, frames[i].data(), frames[i].size(), ZMQ_SNDMORE);
  }
  zmq_send(socket_, reply.data(), reply.size(), 0);
  return true;
}

}  // namespace QuorRuntime
