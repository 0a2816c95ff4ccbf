// The socket layer against real libzmq peers on loopback.
#include <gtest/gtest.h>
#include <pthread.h>
#include <zmq.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ipc/ZmqContext.h"
#include "ipc/ZmqResult.h"
#include "ipc/ZmqSocket.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::ZmqPushSocket;
using Quor::ZmqReqSocket;
using Quor::ZmqResult;

std::string Text(std::span<const char> span) { return std::string(span.data(), span.size()); }

std::string Endpoint(int port) { return "tcp://127.0.0.1:" + std::to_string(port); }

// A peer socket of the given type bound on a free loopback port, in a
// context of its own (the module's context stays the module's).
class BoundPeer {
 public:
  explicit BoundPeer(int type) : context_(zmq_ctx_new()), socket_(zmq_socket(context_, type)) {
    int linger = 0;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    if (zmq_bind(socket_, "tcp://127.0.0.1:*") != 0) throw std::runtime_error("bind failed");
    char last[256];
    size_t size = sizeof last;
    zmq_getsockopt(socket_, ZMQ_LAST_ENDPOINT, last, &size);
    endpoint_ = last;
  }
  ~BoundPeer() {
    zmq_close(socket_);
    zmq_ctx_term(context_);
  }
  const std::string& endpoint() const { return endpoint_; }
  void* socket() { return socket_; }

  // One frame, or nothing within the time-out.
  std::optional<std::string> receive(std::chrono::milliseconds timeout = 2s) {
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    if (zmq_poll(&item, 1, static_cast<long>(timeout.count())) <= 0) return std::nullopt;
    zmq_msg_t msg;
    zmq_msg_init(&msg);
    std::optional<std::string> out;
    if (zmq_msg_recv(&msg, socket_, 0) >= 0) out.emplace(static_cast<char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
    zmq_msg_close(&msg);
    return out;
  }

 private:
  void* context_;
  void* socket_;
  std::string endpoint_;
};

// A reply peer that answers every request with reply(request) on its own thread.
class ReplyPeer {
 public:
  explicit ReplyPeer(std::function<std::string(const std::string&)> reply)
      : peer_(ZMQ_REP), reply_(std::move(reply)), thread_([this] { run(); }) {}
  ~ReplyPeer() {
    stop_ = true;
    thread_.join();
  }
  const std::string& endpoint() const { return peer_.endpoint(); }

 private:
  void run() {
    pthread_setname_np(pthread_self(), "ReplyPeer");
    while (!stop_) {
      auto request = peer_.receive(20ms);
      if (!request) continue;
      std::string answer = reply_(*request);
      zmq_send(peer_.socket(), answer.data(), answer.size(), 0);
    }
  }

  BoundPeer peer_;
  std::function<std::string(const std::string&)> reply_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs fn on its own thread and fails (ending the process, since the thread
// cannot be stopped) when it has not returned within the limit: the faults
// looked for here block forever.
template <class Fn>
auto ReturnsWithin(std::chrono::seconds limit, Fn fn) {
  auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
  auto result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "call still blocked after %lld s\n", static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  return result.get();
}

TEST(ZmqResultTest, TextNamesKnownErrorsAndWritesOthersInDecimal) {
  struct Case {
    ZmqResult result;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{0, 0}, "0"},
      {{7, EAGAIN}, "7"},  // not negative: the error number is not written
      {{-1, EINTR}, "-1/EINTR"},
      {{-1, EAGAIN}, "-1/EAGAIN"},
      {{-1, EFAULT}, "-1/EFAULT"},
      {{-1, ENOTSOCK}, "-1/ENOTSOCK"},
      {{-1, ENOTSUP}, "-1/ENOTSUP"},
      {{-1, EFSM}, "-1/EFSM"},
      {{-1, ETERM}, "-1/ETERM"},
      {{-1, EINVAL}, "-1/" + std::to_string(EINVAL)},
      {{-1, 123456789}, "-1/123456789"},
      {{ZmqResult::kNullHandle, EMFILE}, "-999/" + std::to_string(EMFILE)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.text(), c.text) << c.result.result << " " << c.result.error;
}

TEST(ZmqResultTest, CapturesTheErrorOfTheCallJustMade) {
  EXPECT_EQ(ZmqResult::Of(zmq_close(nullptr)).text(), "-1/ENOTSOCK");
  EXPECT_EQ(ZmqResult::OfHandle(zmq_socket(nullptr, ZMQ_REQ)).text(), "-999/EFAULT");
  int value = 0;
  EXPECT_EQ(ZmqResult::OfHandle(&value).text(), "0");
}

TEST(ZmqSocketTest, RequestReturnsTheReplyFrame) {
  ReplyPeer peer([](const std::string& request) { return "re:" + request; });
  ZmqReqSocket socket(peer.endpoint());
  EXPECT_EQ(socket.endpoint(), peer.endpoint());
  for (const std::string& request : std::vector<std::string>{"one", "two", std::string(100000, 'x')}) {
    auto reply = socket.request(request, 2000);
    ASSERT_TRUE(reply.has_value()) << request.size();
    EXPECT_EQ(Text(*reply), "re:" + request);
  }
}

TEST(ZmqSocketTest, ZeroLengthReplyIsAnEmptySpan) {
  ReplyPeer peer([](const std::string&) { return std::string(); });
  ZmqReqSocket socket(peer.endpoint());
  auto reply = socket.request(std::string("ping"), 2000);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->size(), 0u);
  EXPECT_EQ(reply->data(), nullptr);
}

TEST(ZmqSocketTest, RequestTowardsADeadPortReturnsNothingAfterTheTimeOut) {
  const QuorTest::DeadPort dead;
  ZmqReqSocket socket(Endpoint(dead.port));
  auto start = std::chrono::steady_clock::now();
  auto reply = ReturnsWithin(30s, [&] { return socket.request(std::string("ping"), 300); });
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(reply.has_value());
  // It waited for the reply rather than giving up at once.
  EXPECT_GE(elapsed, 250ms);
}

// A service started together with its client binds a moment after the
// client's first connection was refused, and the next attempt must come
// well within the request's time-out (the runtime's is 100 ms): libzmq's own
// interval is 100 ms and more. Each attempt is reported with the wait until
// the next, so this reads the waits of the attempts themselves: short at
// first, never beyond libzmq's own rate for a peer that stays away.
TEST(ZmqSocketTest, ARefusedConnectionIsTriedAgainSoon) {
  const QuorTest::DeadPort dead;
  ZmqReqSocket socket(Endpoint(dead.port));
  const std::string monitor = "inproc://retries-" + std::to_string(reinterpret_cast<uintptr_t>(&socket));
  ASSERT_EQ(zmq_socket_monitor(socket.handle(), monitor.c_str(), ZMQ_EVENT_CONNECT_RETRIED), 0);
  void* events = zmq_socket(Quor::ZmqContext::get(), ZMQ_PAIR);
  ASSERT_EQ(zmq_connect(events, monitor.c_str()), 0);
  int timeout = 5000;
  zmq_setsockopt(events, ZMQ_RCVTIMEO, &timeout, sizeof timeout);
  std::vector<int> intervals;
  for (int i = 0; i < 8; ++i) {
    zmq_msg_t frame;
    zmq_msg_init(&frame);
    if (zmq_msg_recv(&frame, events, 0) < 0) break;
    // Event number (2 bytes), then the value: here the wait in milliseconds.
    uint32_t value = 0;
    if (zmq_msg_size(&frame) >= 6) std::memcpy(&value, static_cast<const char*>(zmq_msg_data(&frame)) + 2, 4);
    intervals.push_back(static_cast<int>(value));
    while (zmq_msg_more(&frame)) zmq_msg_recv(&frame, events, 0);  // the endpoint
    zmq_msg_close(&frame);
  }
  zmq_socket_monitor(socket.handle(), nullptr, 0);
  int linger = 0;
  zmq_setsockopt(events, ZMQ_LINGER, &linger, sizeof linger);
  zmq_close(events);
  ASSERT_EQ(intervals.size(), 8u) << "attempts not reported";
  EXPECT_LT(intervals[0], 50) << "a runtime starting with its client misses the first request";
  EXPECT_LT(intervals[1], 50);
  for (int interval : intervals) EXPECT_LE(interval, 200) << "more attempts than libzmq's own towards a dead port";
  EXPECT_GE(intervals.back(), 100) << "attempts towards a dead port stay ten times libzmq's own rate";
}

TEST(ZmqSocketTest, SendSlowerThanTheTimeOutStillPollsBriefly) {
  // Copying 64 MiB into a message takes well over a millisecond, so with a
  // time-out of 0 the send alone overruns the budget. What is left must be
  // clamped to a short poll: a negative poll time-out would wait forever.
  const QuorTest::DeadPort dead;
  ZmqReqSocket socket(Endpoint(dead.port));
  std::vector<char> big(64 << 20, 'b');
  auto reply = ReturnsWithin(30s, [&] { return socket.request(big, 0); });
  EXPECT_FALSE(reply.has_value());
}

TEST(ZmqSocketTest, PushSocketDeliversFramesAndReportsAFullQueue) {
  BoundPeer pull(ZMQ_PULL);
  {
    ZmqPushSocket push(pull.endpoint(), 500);
    push.send(std::string("first"));
    EXPECT_TRUE(push.trySend(std::string("second"), 100));
    EXPECT_EQ(pull.receive(), "first");
    EXPECT_EQ(pull.receive(), "second");
  }
  // Nothing listening: the queue takes the high-water mark, then a send with
  // time-out 0 fails at once.
  const QuorTest::DeadPort dead;
  ZmqPushSocket push(Endpoint(dead.port), 0);
  push.setOption(ZMQ_SNDHWM, 4);
  int sent = 0;
  while (sent < 100000 && push.trySend(std::string("x"), 0)) ++sent;
  EXPECT_LT(sent, 100000);
  EXPECT_FALSE(push.trySend(std::string("y"), 10));
}

TEST(ZmqSocketTest, FailuresNameTheCallAndTheResult) {
  const QuorTest::DeadPort deadPort;
  const std::string dead = Endpoint(deadPort.port);
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"connect", [] { ZmqReqSocket("not-an-endpoint"); },
       "zmq_connect(not-an-endpoint) failed: -1/" + std::to_string(EINVAL)},
      {"unknown protocol", [] { ZmqPushSocket("nope://x", 0); },
       "zmq_connect(nope://x) failed: -1/" + std::to_string(EPROTONOSUPPORT)},
      {"option", [&] { ZmqReqSocket(dead).setOption(987654, 3); },
       "zmq_setsockopt( 987654, 3) failed: -1/" + std::to_string(EINVAL)},
      {"send out of turn",
       [&] {
         ZmqReqSocket socket(dead);
         socket.send(std::string("a"));
         socket.send(std::string("b"));
       },
       "zmq_send(" + dead + " failed: -1/EFSM"},
      {"try send out of turn",
       [&] {
         ZmqReqSocket socket(dead);
         socket.send(std::string("a"));
         (void)socket.trySend(std::string("b"), 10);
       },
       "zmq_send(" + dead + ") failed: -1/EFSM"},
      {"send would block",
       [&] {
         ZmqPushSocket socket(dead, 0);
         socket.setOption(ZMQ_SNDHWM, 1);
         for (int i = 0; i < 100000; ++i) socket.send(std::string("x"));
       },
       "zmq_send(" + dead + " failed: -1/EAGAIN"},
      {"receive out of turn", [&] { (void)ZmqReqSocket(dead).receive(); }, "zmq_poll failed:  -1/EFSM"},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

TEST(ZmqSocketTest, DestructionClosesQuietlyWhetherOrNotItReceived) {
  QuorTest::LogCapture::instance().collect(50ms);
  ReplyPeer peer([](const std::string& request) { return request; });
  const QuorTest::DeadPort dead[2];
  {
    ZmqReqSocket neverReceived(Endpoint(dead[0].port));
    ZmqReqSocket received(peer.endpoint());
    ASSERT_TRUE(received.request(std::string("x"), 2000).has_value());
    ZmqReqSocket movedTo(std::move(received));
    EXPECT_EQ(received.handle(), nullptr);
    EXPECT_NE(movedTo.handle(), nullptr);
    // The moved-to socket keeps the receive message: it can receive again.
    auto again = movedTo.request(std::string("y"), 2000);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(Text(*again), "y");
    ZmqReqSocket assigned(Endpoint(dead[1].port));
    assigned = std::move(movedTo);
    EXPECT_EQ(Text(*assigned.request(std::string("z"), 2000)), "z");
  }
  // A close of a message that was never initialised, or a double close,
  // would be reported here.
  EXPECT_EQ(QuorTest::LogCapture::instance().count("zmq_msg_close failed"), 0);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("zmq_close failed"), 0);
}

}  // namespace
