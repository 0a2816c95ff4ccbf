// The request socket of a stand-in service: a ROUTER socket bound on
// tcp://127.0.0.1:port. To a client's REQ socket it is a REP socket, but it
// can leave a request unanswered and still serve the next, which the fault
// injection needs. It serves one request at a time on the thread that calls
// serve(); a message that is no request, or a peer that goes away before its
// reply, costs nothing but that message.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/common/FaultPlan.h"

namespace QuorServices {

class RequestServer {
 public:
  struct Request {
    const std::string& payload;
    uint64_t number;       // 1 for the first
    FaultPlan::Fate fate;  // Answer or Garbage: a dropped request reaches no handler
  };
  // The reply bytes. Those of a request whose fate is Garbage are replaced,
  // so a handler may skip the work or do it for its side effects.
  using Handler = std::function<std::string(const Request&)>;
  using Say = std::function<void(const std::string&)>;

  // No request comes near this; a peer that sends more is disconnected
  // instead of making the service hold its bytes.
  static constexpr int64_t kMaxMessageBytes = 1 << 20;

  // Binds; throws std::runtime_error ("cannot listen on ENDPOINT: REASON").
  // `say`, when given, hears of the faults made and the messages dropped.
  RequestServer(int port, FaultPlan faults, Say say = {});
  ~RequestServer();
  RequestServer(const RequestServer&) = delete;
  RequestServer& operator=(const RequestServer&) = delete;

  // Serves until `stop` turns true, noticed within `pollMs`; `between` (when
  // given) runs after every wait. Throws std::runtime_error ("poll failed:
  // REASON") when the socket fails.
  void serve(const std::atomic<bool>& stop, int pollMs, const Handler& handler,
             const std::function<void()>& between = {});

  // The requests served so far, dropped ones included; any thread may ask.
  uint64_t requests() const noexcept { return requests_.load(); }

 private:
  // Reads one message if one waits: false when none does.
  bool receive(std::vector<std::string>& frames);
  void serveOne(const std::vector<std::string>& frames, const Handler& handler);

  FaultPlan faults_;
  Say say_;
  void* context_ = nullptr;
  void* socket_ = nullptr;
  std::atomic<uint64_t> requests_{0};
};

}  // namespace QuorServices
