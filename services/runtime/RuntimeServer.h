// The request socket of quor-runtime: a router socket (so that a request can
// be left unanswered without blocking the next one) on 127.0.0.1:port, one
// request at a time, with the fault injection of the command line.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "services/runtime/RuntimeOptions.h"
#include "services/runtime/RuntimeService.h"

namespace QuorRuntime {

class RuntimeServer {
 public:
  // Throws std::runtime_error when the port cannot be bound.
  RuntimeServer(RuntimeService& service, const RuntimeOptions& options, int port);
  ~RuntimeServer();
  RuntimeServer(const RuntimeServer&) = delete;
  RuntimeServer& operator=(const RuntimeServer&) = delete;

  // Serves until `stop` turns true (checked at least every 100 ms).
  void run(const std::atomic<bool>& stop);

  uint64_t requests() const noexcept { return requests_; }

 private:
  bool serveOne();

  RuntimeService& service_;
  RuntimeOptions options_;
  void* context_ = nullptr;
  void* socket_ = nullptr;
  uint64_t requests_ = 0;
  uint64_t garbageSeed_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace QuorRuntime
