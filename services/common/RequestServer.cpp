#include "services/common/RequestServer.h"

#include <zmq.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace QuorServices {

namespace {

class Frame {
 public:
  Frame() { zmq_msg_init(&message_); }
  ~Frame() { zmq_msg_close(&message_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  zmq_msg_t* get() noexcept { return &message_; }
  bool more() noexcept { return zmq_msg_more(&message_) != 0; }
  std::string text() { return std::string(static_cast<const char*>(zmq_msg_data(&message_)), zmq_msg_size(&message_)); }

 private:
  zmq_msg_t message_;
};

}  // namespace

RequestServer::RequestServer(int port, FaultPlan faults, Say say) : faults_(faults), say_(std::move(say)) {
  context_ = zmq_ctx_new();
  socket_ = zmq_socket(context_, ZMQ_ROUTER);
  const int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  const int64_t maxMessage = kMaxMessageBytes;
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

RequestServer::~RequestServer() {
  if (socket_) zmq_close(socket_);
  if (context_) zmq_ctx_term(context_);
}

void RequestServer::serve(const std::atomic<bool>& stop, int pollMs, const Handler& handler,
                          const std::function<void()>& between) {
  std::vector<std::string> frames;
  while (!stop.load()) {
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    const int ready = zmq_poll(&item, 1, pollMs);
    if (ready < 0 && zmq_errno() != EINTR) throw std::runtime_error(std::string("poll failed: ") + zmq_strerror(zmq_errno()));
    if (ready > 0) {
      while (!stop.load() && receive(frames)) serveOne(frames, handler);
    }
    if (between) between();
  }
}

bool RequestServer::receive(std::vector<std::string>& frames) {
  frames.clear();
  Frame first;
  if (zmq_msg_recv(first.get(), socket_, ZMQ_DONTWAIT) < 0) return false;  // none waiting, or interrupted
  frames.push_back(first.text());
  // The other frames of a message arrive with its first.
  for (bool more = first.more(); more;) {
    Frame frame;
    if (zmq_msg_recv(frame.get(), socket_, 0) < 0) break;
    frames.push_back(frame.text());
    more = frame.more();
  }
  return true;
}

void RequestServer::serveOne(const std::vector<std::string>& frames, const Handler& handler) {
  // From a REQ peer: the routing identities, an empty delimiter, the payload.
  if (frames.size() < 3 || !frames[frames.size() - 2].empty()) {
    if (say_) say_("dropped a message of " + std::to_string(frames.size()) + " frames that is no request");
    return;
  }
  const uint64_t number = requests_.fetch_add(1) + 1;
  const FaultPlan::Fate fate = faults_.fateOf(number);
  if (fate == FaultPlan::Fate::Drop) {
    if (say_) say_("fault: request " + std::to_string(number) + " left unanswered");
    return;
  }
  std::string reply = handler(Request{frames.back(), number, fate});
  if (fate == FaultPlan::Fate::Garbage) {
    if (say_) say_("fault: request " + std::to_string(number) + " answered with garbage");
    reply = GarbageReply(number);
  }
  if (faults_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults_.delayMs));
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    zmq_send(socket_, frames[i].data(), frames[i].size(), ZMQ_SNDMORE);
  }
  zmq_send(socket_, reply.data(), reply.size(), 0);
}

}  // namespace QuorServices
