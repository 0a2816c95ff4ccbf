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
#include "ipc/ZmqSocket.h"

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

// The request socket and what is known about it. Only the thread that holds
// the socket's turn (RemoteRequesterSharedData::exchanging) touches it.
struct RequesterConnection {
  // Null until the messaging thread has built one, and again from a missed
  // reply or a failure until it has built the next.
  std::unique_ptr<ZmqReqSocket> socket;
  bool connected = false;  // a reply came on this socket
};

struct RemoteRequesterSharedData {
  std::string name;     // set before the threads start, then only read
  bool running = true;  // guarded by mutex; false once the requester is gone
  // Innermost lock of the module, held only for queue operations and for
  // handing the socket's turn over.
  std::mutex mutex;
  // Notified to all on every new request, on destruction and when a caller's
  // own exchange gives the socket back with work left for the messaging
  // thread; both threads wait on it.
  std::condition_variable condition;
  std::vector<std::unique_ptr<PendingRequest>> queue;  // guarded by mutex
  // Guarded by mutex: a thread is using the socket, the messaging thread or
  // a caller making its own exchange. Taking and giving back the turn under
  // the mutex is the full memory barrier that libzmq asks for between the
  // threads using one socket. With the turn free, the connection may be read
  // under the mutex.
  bool exchanging = false;
  RequesterConnection connection;
};

}  // namespace Quor
