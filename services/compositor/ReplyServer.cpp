#include "services/compositor/ReplyServer.h"

#include <zmq.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "common/platform/Clock.h"
#include "common/platform/ThreadName.h"

namespace QuorCompositor {

ReplyServer::ReplyServer(int port, RequestHandler& handler, FaultSettings faults,
                         std::function<void(const std::string&)> say)
    : handler_(handler), faults_(faults), say_(std::move(say)) {
  context_ = zmq_ctx_new();
  socket_ = zmq_socket(context_, ZMQ_ROUTER);
  int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
  if (zmq_bind(socket_, endpoint.c_str()) != 0) {
    const std::string reason = zmq_strerror(zmq_errno());
    zmq_close(socket_);
    zmq_ctx_term(context_);
    socket_ = context_ = nullptr;
    throw std::runtime_error("cannot listen on " + endpoint + ": " + reason);
  }
}

ReplyServer::~ReplyServer() {
  stop();
  if (socket_) zmq_close(socket_);
  if (context_) zmq_ctx_term(context_);
}

void ReplyServer::start() {
  running_.store(true);
  thread_ = std::thread([this] { run(); });
}

void ReplyServer::stop() {
  running_.store(false);
  if (thread_.joinable()) thread_.join();
}

void ReplyServer::run() {
  Quor::SetThreadName("CompositorReplies");
  uint64_t count = 0;
  while (running_.load()) {
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    // The time-out bounds how late a stop is noticed.
    const int ready = zmq_poll(&item, 1, 50);
    if (ready < 0) {
      if (zmq_errno() == EINTR) continue;
      say_(std::string("poll failed: ") + zmq_strerror(zmq_errno()));
      return;
    }
    if (ready == 0) continue;
    // A request from a REQ peer: [identity][empty][payload]; anything else is
    // read to its end and dropped.
    std::vector<std::string> frames;
    int more = 1;
    while (more) {
      zmq_msg_t message;
      zmq_msg_init(&message);
      if (zmq_msg_recv(&message, socket_, 0) < 0) {
        zmq_msg_close(&message);
        break;
      }
      frames.emplace_back(static_cast<const char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
      more = zmq_msg_more(&message);
      zmq_msg_close(&message);
    }
    if (frames.size() != 3 || !frames[1].empty()) {
      say_("dropped a message of " + std::to_string(frames.size()) + " frames that is no request");
      continue;
    }
    ++count;
    requests_.store(count);
    if (faults_.dropEvery > 0 && count % static_cast<uint64_t>(faults_.dropEvery) == 0) {
      say_("fault: request " + std::to_string(count) + " left unanswered");
      continue;
    }
    std::string reply = handler_.handle(frames[2], Quor::SteadyNowNs());
    if (faults_.garbageEvery > 0 && count % static_cast<uint64_t>(faults_.garbageEvery) == 0) {
      say_("fault: request " + std::to_string(count) + " answered with garbage");
      reply.assign("\xff\xff\xff\xff garbage", 12);
    }
    if (faults_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults_.delayMs));
    zmq_send(socket_, frames[0].data(), frames[0].size(), ZMQ_SNDMORE);
    zmq_send(socket_, "", 0, ZMQ_SNDMORE);
    zmq_send(socket_, reply.data(), reply.size(), 0);
  }
}

}  // namespace QuorCompositor
