#include "bench/RawReqClient.h"

#include <zmq.h>

RawReqClient::RawReqClient(int port) : context_(zmq_ctx_new()), socket_(zmq_socket(context_, ZMQ_REQ)) {
  int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  zmq_connect(socket_, ("tcp://127.0.0.1:" + std::to_string(port)).c_str());
}

RawReqClient::~RawReqClient() {
  zmq_close(socket_);
  zmq_ctx_term(context_);
}

bool RawReqClient::roundTrip(const std::string& payload) {
  char buffer[512];  // the replies measured are smaller; a longer one is cut, which costs the same
  if (zmq_send(socket_, payload.data(), payload.size(), 0) < 0) return false;
  zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
  return zmq_poll(&item, 1, 1000) == 1 && zmq_recv(socket_, buffer, sizeof buffer, 0) >= 0;
}
