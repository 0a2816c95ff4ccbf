// The state a RemoteRequester shares with its two threads. Each thread holds
// its own reference, so the state outlives the requester object.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/platform/Optional.h"

namespace Quor {

// One request, owned by the queue until the messaging thread takes it out.
// Its promise is fulfilled exactly once, by whichever thread holds it: the
// time-out thread only ever sees requests still in the queue.
struct PendingRequest {
  std::string payload;
  // The reply bytes; empty on time-out or a lost reply; or the exception of a
  // socket failure. Destroyed unfulfilled, it reports a broken promise.
  std::promise<Optional<std::string>> reply;
  int64_t deadline = 0;   // steady clock, nanoseconds
  int64_t timeoutMs = 0;  // as the caller gave it
};

struct RemoteRequesterSharedData {
  bool running = true;  // guarded by mutex; false once the requester is gone
  // Innermost lock of the module, held only for queue operations.
  std::mutex mutex;
  // Notified to all on every new request and on destruction; both threads
  // wait on it.
  std::condition_variable condition;
  std::vector<std::unique_ptr<PendingRequest>> queue;  // guarded by mutex
};

}  // namespace Quor
