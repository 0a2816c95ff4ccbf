// A raw libzmq REQ socket in a context of its own, as the module's socket is
// (the peer is another process in real use, with its own I/O thread): the
// baseline a benchmark sets the module's round trips against.
#pragma once

#include <string>

class RawReqClient {
 public:
  explicit RawReqClient(int port);
  ~RawReqClient();
  RawReqClient(const RawReqClient&) = delete;
  RawReqClient& operator=(const RawReqClient&) = delete;

  // Sends `payload` to 127.0.0.1:port and waits up to a second for the reply.
  // After a failure the socket is in the middle of a request: make a new one.
  bool roundTrip(const std::string& payload);

 private:
  void* context_;
  void* socket_;
};
