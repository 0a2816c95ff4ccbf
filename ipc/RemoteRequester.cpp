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

// Owns the request socket. State across connections: whether the current
// socket has had a reply, and the endpoint last connected to.
void RunMessaging(std::shared_ptr<RemoteRequesterSharedData> shared, std::string name, ConfigOption<int> port,
                  std::promise<void>* started) {
  SetThreadName("RemoteRequesterMessaging" + name);
  started->set_value();
  try {
    bool connected = false;
    std::string lastEndpoint;
    for (;;) {
      std::unique_ptr<ZmqReqSocket> socket;
      std::unique_ptr<PendingRequest> taken;
      try {
        if (connected) {
          connected = false;
          LogStream(LogLevel::Debug, "RemoteRequester(") << name << ") disconnected from " << lastEndpoint;
        }
        const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port.get());
        if (endpoint != lastEndpoint) {
          lastEndpoint = endpoint;
          LogStream(LogLevel::Debug, "RemoteRequester(") << name << ") will attempt to connect to " << endpoint;
        }
        socket = std::make_unique<ZmqReqSocket>(endpoint);

        for (;;) {
          {
            std::unique_lock lock(shared->mutex);
            while (shared->queue.empty()) {
              if (!shared->running) return;
              shared->condition.wait(lock);
            }
            // Newest first: an older request has already waited longest and
            // is the likeliest to be stale for its caller.
            taken = std::move(shared->queue.back());
            shared->queue.pop_back();
          }
          const int64_t remainingMs = (taken->deadline - SteadyNowNs()) / 1'000'000;
          const int timeoutMs = static_cast<int>(std::clamp<int64_t>(remainingMs, kMinRequestTimeoutMs, INT_MAX));
          const auto reply = socket->request(std::span<const char>(taken->payload), timeoutMs);
          if (!reply) {
            // A REQ socket that missed its reply cannot send again; a late
            // reply must not be taken for the next request's either.
            taken->reply.set_value(Optional<std::string>());
            taken.reset();
            break;
          }
          if (!connected) {
            LogStream(LogLevel::Debug, "RemoteRequester(") << name << ") connected to " << endpoint;
            connected = true;
          }
          taken->reply.set_value(Optional<std::string>(std::string(reply->begin(), reply->end())));
          taken.reset();
        }
      } catch (...) {
        if (taken) {
          try {
            taken->reply.set_exception(std::current_exception());
          } catch (...) {
            // Already fulfilled: the failure came after the reply was handed over.
          }
          taken.reset();
        }
        LogStream(LogLevel::Error, "RemoteRequester(") << name << ") error: " << CurrentExceptionText();
        if (!socket) {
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

}  // namespace

RemoteRequester::RemoteRequester(std::string name, ConfigOption<int> port)
    : name_(std::move(name)), shared_(std::make_shared<RemoteRequesterSharedData>()) {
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
    auto request = std::make_unique<PendingRequest>();
    request->payload = std::move(payload);
    request->timeoutMs = timeoutMs;
    request->deadline = DeadlineAfter(timeoutMs);
    auto future = request->reply.get_future();
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->queue.size() > kMaxQueued) ThrowStream("queue full").raise();
      shared_->queue.push_back(std::move(request));
    }
    shared_->condition.notify_all();
    return future;
  } catch (...) {
    (ThrowStream("RemoteResponder(") << name_ << ")::SendRequest: " << CurrentExceptionText()).raise();
  }
}

}  // namespace Quor
