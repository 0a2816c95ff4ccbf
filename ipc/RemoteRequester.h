// The request/reply client of the two service connections.
//
// A caller hands over a serialized request and a time-out and gets a future
// of the reply, or waits for the reply itself. Behind it run two detached
// threads sharing one queue: the messaging thread builds the request socket,
// again after every missed reply, and sends the queued requests one at a time
// (the newest first); the time-out thread answers requests that waited in the
// queue past their deadline. A caller that waits for its reply anyway makes
// the exchange on its own thread when the socket is free and nothing is
// queued, sparing the hand-over to the messaging thread and back. One thread
// at a time uses the socket. A request is never retried: a lost reply reaches
// the caller as an empty reply, and the caller decides what it means.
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

  // SendRequest(payload, timeoutMs).get(), with the exchange made on the
  // calling thread when the socket is free and nothing is queued: the same
  // replies, order, time-outs and errors. It blocks for up to the time-out
  // either way, so never on the host's render thread.
  Optional<std::string> Request(std::string payload, int64_t timeoutMs);

  const std::string& name() const { return name_; }

 private:
  // In a handler: throws the failure in flight as SendRequest reports it.
  [[noreturn]] void raiseSendRequestFailure() const;

  std::string name_;
  std::shared_ptr<RemoteRequesterSharedData> shared_;
};

}  // namespace Quor
