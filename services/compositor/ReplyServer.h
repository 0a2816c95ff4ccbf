// The compositor's request socket (the services' RequestServer) served on a
// thread of its own, "CompositorReplies", beside the display loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "services/common/FaultPlan.h"
#include "services/common/RequestServer.h"
#include "services/compositor/RequestHandler.h"

namespace QuorCompositor {

class ReplyServer {
 public:
  // Binds tcp://127.0.0.1:port; throws std::runtime_error when it cannot.
  ReplyServer(int port, RequestHandler& handler, QuorServices::FaultPlan faults,
              std::function<void(const std::string&)> say);
  ~ReplyServer();
  ReplyServer(const ReplyServer&) = delete;
  ReplyServer& operator=(const ReplyServer&) = delete;

  void start();
  void stop();
  uint64_t requests() const { return server_.requests(); }

 private:
  void run() noexcept;

  RequestHandler& handler_;
  std::function<void(const std::string&)> say_;
  QuorServices::RequestServer server_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace QuorCompositor
