// The request/reply endpoint: a ROUTER socket (to a REQ peer it is a REP
// socket) so that the fault injection can leave a request unanswered, which a
// REP socket cannot. Runs on its own thread, "CompositorReplies".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "services/compositor/RequestHandler.h"

namespace QuorCompositor {

struct FaultSettings {
  int delayMs = 0;
  int dropEvery = 0;
  int garbageEvery = 0;
};

class ReplyServer {
 public:
  // Binds tcp://127.0.0.1:port; throws std::runtime_error when it cannot.
  ReplyServer(int port, RequestHandler& handler, FaultSettings faults, std::function<void(const std::string&)> say);
  ~ReplyServer();
  ReplyServer(const ReplyServer&) = delete;
  ReplyServer& operator=(const ReplyServer&) = delete;

  void start();
  void stop();
  uint64_t requests() const { return requests_.load(); }

 private:
  void run();

  RequestHandler& handler_;
  FaultSettings faults_;
  std::function<void(const std::string&)> say_;
  void* context_ = nullptr;
  void* socket_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> requests_{0};
  std::thread thread_;
};

}  // namespace QuorCompositor
