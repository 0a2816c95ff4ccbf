#include "ipc/RemoteRequester.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <span>
#include <thread>
#include <utility>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ErrorChecks.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Clock.h"
#include "common/platform/ThreadName.h"
#include "ipc/RemoteRequesterSharedData.h"
#include "ipc/ZmqSocket.h"

namespace Quor {
namespace {

constexpr size_t kMaxQueued = 10000;
// Shortest send-and-receive budget, so that a request taken after its
// deadline is still sent once.
constexpr int64_t kMinRequestTimeoutMs = 2;
// Pause before building a connection again after building one failed (a bad
// port, no sockets left): such failures repeat, and retrying at once would
// spin and flood the log.
constexpr auto kConnectRetryPause = std::chrono::milliseconds(100);

int64_t DeadlineAfter(int64_t timeoutMs) {
  constexpr int64_t kNsPerMs = 1'000'000;
  const int64_t now = SteadyNowNs();
  if (timeoutMs > (INT64_MAX - now) / kNsPerMs) return INT64_MAX;
  if (timeoutMs < (INT64_MIN + now) / kNsPerMs) return INT64_MIN;
  return now + timeoutMs * kNsPerMs;
}

// The socket's turn, from its taking under the mutex until this goes: then
// the socket is closed unless keep() was called, and the turn is given back,
// waking the messaging thread when that leaves it work (a socket to build,
// requests queued meanwhile).
class SocketTurn {
 public:
  explicit SocketTurn(RemoteRequesterSharedData& shared) : shared_(shared) {}
  ~SocketTurn() {
    if (!kept_) shared_.connection.socket.reset();
    bool wake;
    {
      std::lock_guard lock(shared_.mutex);
      shared_.exchanging = false;
      wake = !kept_ || !shared_.queue.empty();
    }
    if (wake) shared_.condition.notify_all();
  }
  SocketTurn(const SocketTurn&) = delete;
  SocketTurn& operator=(const SocketTurn&) = delete;

  void keep() { kept_ = true; }

 private:
  RemoteRequesterSharedData& shared_;
  bool kept_ = false;
};

// Holder of the turn: sends the request and hands its reply over. True when
// the socket can go on serving.
bool Exchange(RemoteRequesterSharedData& shared, PendingRequest& request) {
  RequesterConnection& connection = shared.connection;
  const int64_t remainingMs = (request.deadline - SteadyNowNs()) / 1'000'000;
  const int timeoutMs = static_cast<int>(std::clamp<int64_t>(remainingMs, kMinRequestTimeoutMs, INT_MAX));
  const auto reply = connection.socket->request(std::span<const char>(request.payload), timeoutMs);
  if (!reply) {
    // A REQ socket that missed its reply cannot send again; a late reply must
    // not be taken for the next request's either.
    request.reply.set_value(Optional<std::string>());
    return false;
  }
  if (!connection.connected) {
    LogStream(LogLevel::Debug, "RemoteRequester(") << shared.name << ") connected to " << connection.socket->endpoint();
    connection.connected = true;
  }
  request.reply.set_value(Optional<std::string>(std::string(reply->begin(), reply->end())));
  return true;
}

// In a handler: the failure reaches the caller of the request in flight, if
// any, and the log.
void ExchangeFailed(RemoteRequesterSharedData& shared, PendingRequest* request) {
  if (request) {
    try {
      request->reply.set_exception(std::current_exception());
    } catch (...) {
      // Already fulfilled: the failure came after the reply was handed over.
    }
  }
  LogStream(LogLevel::Error, "RemoteRequester(") << shared.name << ") error: " << CurrentExceptionText();
}

// Holder of the turn: builds the next socket. The endpoint last connected to
// is kept across connections.
void Connect(RequesterConnection& connection, const std::string& name, const ConfigOption<int>& port,
             std::string& lastEndpoint) {
  if (connection.connected) {
    connection.connected = false;
    LogStream(LogLevel::Debug, "RemoteRequester(") << name << ") disconnected from " << lastEndpoint;
  }
  const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port.get());
  if (endpoint != lastEndpoint) {
    lastEndpoint = endpoint;
    LogStream(LogLevel::Debug, "RemoteRequester(") << name << ") will attempt to connect to " << endpoint;
  }
  connection.socket = std::make_unique<ZmqReqSocket>(endpoint);
}

// Builds the socket, and again after every missed reply or failure, and
// serves the queue with it whenever no caller is making its own exchange.
void RunMessaging(std::shared_ptr<RemoteRequesterSharedData> shared, std::string name, ConfigOption<int> port,
                  std::promise<void>* started) {
  SetThreadName("RemoteRequesterMessaging" + name);
  started->set_value();
  try {
    RequesterConnection& connection = shared->connection;
    std::string lastEndpoint;
    for (;;) {
      std::unique_ptr<PendingRequest> taken;
      bool building = false;
      try {
        {
          std::unique_lock lock(shared->mutex);
          for (;;) {
            if (!shared->exchanging && (!connection.socket || !shared->queue.empty())) break;
            // A caller may still be in its exchange: the socket goes with
            // the last reference to the state.
            if (!shared->running && shared->queue.empty()) return;
            shared->condition.wait(lock);
          }
          shared->exchanging = true;
          building = !connection.socket;
          if (!building) {
            // Newest first: an older request has already waited longest and
            // is the likeliest to be stale for its caller.
            taken = std::move(shared->queue.back());
            shared->queue.pop_back();
          }
        }
        SocketTurn turn(*shared);
        if (building) {
          Connect(connection, name, port, lastEndpoint);
        } else if (!Exchange(*shared, *taken)) {
          continue;
        }
        turn.keep();
      } catch (...) {
        // The turn is back and the socket closed.
        ExchangeFailed(*shared, taken.get());
        if (building) {
          std::unique_lock lock(shared->mutex);
          if (!shared->running && shared->queue.empty()) return;
          shared->condition.wait_for(lock, kConnectRetryPause);
        }
      }
    }
  } catch (...) {
    FatalError("RemoteResponder(" + name + ") messaging thread");
  }
}

// Answers requests that waited in the queue past their deadline. It never
// sees a request in flight: the messaging thread takes it out first.
void RunTimeout(std::shared_ptr<RemoteRequesterSharedData> shared, std::string name, std::promise<void>* started) {
  SetThreadName("RemoteRequesterTimeout" + name);
  started->set_value();
  try {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::unique_lock lock(shared->mutex);
      const int64_t now = SteadyNowNs();
      std::erase_if(shared->queue, [now](const std::unique_ptr<PendingRequest>& request) {
        if (request->deadline > now) return false;
        request->reply.set_value(Optional<std::string>());
        return true;
      });
      while (shared->queue.empty()) {
        if (!shared->running) return;
        shared->condition.wait(lock);
      }
    }
  } catch (...) {
    FatalError("RemoteResponder(" + name + ") timeout thread");
  }
}

std::unique_ptr<PendingRequest> MakeRequest(std::string payload, int64_t timeoutMs) {
  auto request = std::make_unique<PendingRequest>();
  request->payload = std::move(payload);
  request->timeoutMs = timeoutMs;
  request->deadline = DeadlineAfter(timeoutMs);
  return request;
}

// Queues the request, or, when the caller may make its own exchange and the
// socket is ready with nothing queued and no exchange in flight, gives the
// caller the socket's turn: true, and the request stays the caller's. Never
// past a queued request: those are the messaging thread's, woken for them,
// and a caller taking the socket again and again would starve them.
bool Submit(RemoteRequesterSharedData& shared, std::unique_ptr<PendingRequest>& request, bool mayExchange) {
  {
    std::lock_guard lock(shared.mutex);
    if (shared.queue.size() > kMaxQueued) ThrowStream("queue full").raise();
    if (mayExchange && shared.queue.empty() && !shared.exchanging && shared.connection.socket) {
      shared.exchanging = true;
      return true;
    }
    shared.queue.push_back(std::move(request));
  }
  shared.condition.notify_all();
  return false;
}

}  // namespace

RemoteRequester::RemoteRequester(std::string name, ConfigOption<int> port)
    : name_(std::move(name)), shared_(std::make_shared<RemoteRequesterSharedData>()) {
  shared_->name = name_;
  // Each start returns once the new thread has its arguments and its name.
  std::promise<void> messagingStarted;
  std::thread(RunMessaging, shared_, name_, std::move(port), &messagingStarted).detach();
  messagingStarted.get_future().wait();
  try {
    std::promise<void> timeoutStarted;
    std::thread(RunTimeout, shared_, name_, &timeoutStarted).detach();
    timeoutStarted.get_future().wait();
  } catch (...) {
    // No destructor runs for a constructor that throws: end the messaging
    // thread here instead of leaving it to wait forever.
    {
      std::lock_guard lock(shared_->mutex);
      shared_->running = false;
    }
    shared_->condition.notify_all();
    throw;
  }
}

RemoteRequester::~RemoteRequester() {
  try {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->running = false;
    }
    shared_->condition.notify_all();
    shared_.reset();
  } catch (...) {
    LogStream(LogLevel::Error, "RemoteResponder destructor: ") << CurrentExceptionText();
  }
}

std::future<Optional<std::string>> RemoteRequester::SendRequest(std::string payload, int64_t timeoutMs) {
  try {
    auto request = MakeRequest(std::move(payload), timeoutMs);
    auto future = request->reply.get_future();
    Submit(*shared_, request, false);
    return future;
  } catch (...) {
    raiseSendRequestFailure();
  }
}

Optional<std::string> RemoteRequester::Request(std::string payload, int64_t timeoutMs) {
  // A reference of its own: another thread may destroy the requester while
  // this one is in its exchange.
  const std::shared_ptr<RemoteRequesterSharedData> shared = shared_;
  std::unique_ptr<PendingRequest> request;
  std::future<Optional<std::string>> future;
  bool exchanging = false;
  try {
    request = MakeRequest(std::move(payload), timeoutMs);
    future = request->reply.get_future();
    exchanging = Submit(*shared, request, true);
  } catch (...) {
    raiseSendRequestFailure();
  }
  if (exchanging) {
    SocketTurn turn(*shared);
    try {
      if (Exchange(*shared, *request)) turn.keep();
    } catch (...) {
      ExchangeFailed(*shared, request.get());
    }
  }
  return future.get();
}

void RemoteRequester::raiseSendRequestFailure() const {
  (ThrowStream("RemoteResponder(") << name_ << ")::SendRequest: " << CurrentExceptionText()).raise();
}

}  // namespace Quor
