// The request socket of quor-runtime (the services' RequestServer) on
// 127.0.0.1:port, one request at a time, with the fault injection of the
// command line; between requests it forgets the clients that went silent.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "services/common/RequestServer.h"
#include "services/runtime/RuntimeOptions.h"
#include "services/runtime/RuntimeService.h"

namespace QuorRuntime {

class RuntimeServer {
 public:
  // Throws std::runtime_error when the port cannot be bound.
  RuntimeServer(RuntimeService& service, const RuntimeOptions& options, int port);
  RuntimeServer(const RuntimeServer&) = delete;
  RuntimeServer& operator=(const RuntimeServer&) = delete;

  // Serves until `stop` turns true (checked at least every 100 ms).
  void run(const std::atomic<bool>& stop);

  uint64_t requests() const noexcept { return server_.requests(); }

 private:
  std::string answer(const QuorServices::RequestServer::Request& request);

  RuntimeService& service_;
  RuntimeOptions options_;
  QuorServices::RequestServer server_;
};

}  // namespace QuorRuntime
