#include "services/compositor/ReplyServer.h"

#include <exception>

#include "common/platform/Clock.h"
#include "common/platform/ThreadName.h"

namespace QuorCompositor {

ReplyServer::ReplyServer(int port, RequestHandler& handler, QuorServices::FaultPlan faults,
                         std::function<void(const std::string&)> say)
    : handler_(handler), say_(say), server_(port, faults, std::move(say)) {}

ReplyServer::~ReplyServer() { stop(); }

void ReplyServer::start() {
  stopping_.store(false);
  thread_ = std::thread([this] { run(); });
}

void ReplyServer::stop() {
  stopping_.store(true);
  if (thread_.joinable()) thread_.join();
}

void ReplyServer::run() noexcept {
  Quor::SetThreadName("CompositorReplies");
  try {
    // The wait bounds how late a stop is noticed. A request due for garbage
    // is still handled: what it asked for happens, only its answer is lost.
    server_.serve(stopping_, 50, [this](const QuorServices::RequestServer::Request& request) {
      return handler_.handle(request.payload, Quor::SteadyNowNs());
    });
  } catch (const std::exception& e) {
    say_(e.what());
  }
}

}  // namespace QuorCompositor
