// The request/reply client of the two service connections.
//
// A caller hands over a serialized request and a time-out and gets a future
// of the reply. Behind it run two detached threads sharing one queue: the
// messaging thread owns the request socket, sends one request at a time
// (the newest first) and builds a new connection after every missed reply;
// the time-out thread answers requests that waited in the queue past their
// deadline. A request is never retried: a lost reply reaches the caller as an
// empty reply, and the caller decides what it means.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "common/config/Config.h"
#include "common/platform/Optional.h"

namespace Quor {

struct RemoteRequesterSharedData;

class RemoteRequester {
 public:
  // Starts the "RemoteRequesterMessaging" + name and "RemoteRequesterTimeout"
  // + name threads. The port is read from the option each time a connection
  // is built, so a change takes effect at the next reconnection.
  RemoteRequester(std::string name, ConfigOption<int> port);
  // Does not wait: the threads serve or expire what is queued, then end.
  ~RemoteRequester();
  RemoteRequester(const RemoteRequester&) = delete;
  RemoteRequester& operator=(const RemoteRequester&) = delete;

  // Any thread. The future yields the reply bytes, an empty optional when no
  // reply came within timeoutMs, or rethrows a socket failure. Throws
  // "RemoteResponder(<name>)::SendRequest: queue full" when more than 10000
  // requests are waiting.
  std::future<Optional<std::string>> SendRequest(std::string payload, int64_t timeoutMs);

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::shared_ptr<RemoteRequesterSharedData> shared_;
};

}  // namespace Quor
