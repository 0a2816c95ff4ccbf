#include "services/runtime/RuntimeServer.h"

#include <chrono>

#include "src/RuntimeCommon/MessageSerialization.h"

namespace QuorRuntime {

RuntimeServer::RuntimeServer(RuntimeService& service, const RuntimeOptions& options, int port)
    : service_(service),
      options_(options),
      server_(port, QuorServices::FaultPlan{options.delayMs, options.dropEvery, options.garbageEvery}) {}

void RuntimeServer::run(const std::atomic<bool>& stop) {
  auto lastSweep = std::chrono::steady_clock::now();
  server_.serve(stop, 100, [this](const auto& request) { return answer(request); }, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSweep > std::chrono::milliseconds(500)) {
      lastSweep = now;
      service_.forgetSilentClients();
    }
  });
}

std::string RuntimeServer::answer(const QuorServices::RequestServer::Request& request) {
  // A request due for garbage is not served: its answer would be lost anyway.
  if (request.fate == QuorServices::FaultPlan::Fate::Garbage) return {};
  std::string reply = service_.answer(request.payload);
  if (options_.errorCode) {
    Quor::ServerResponse response;
    response.ParseFromString(reply);
    response.set_error(true);
    response.set_errorcode(*options_.errorCode);
    (void)Quor::SerializeMessage(response, reply);
  }
  return reply;
}

}  // namespace QuorRuntime
