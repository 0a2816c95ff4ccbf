// The remote requester through Request, which makes the exchange on the
// caller's thread when the socket is free and nothing is queued: that
// exchange must keep the socket to one thread at a time, let queued requests
// go on in their order, recreate the socket after a missed reply, and survive
// the requester's destruction by another thread.
//
// Request blocks its thread for the exchange, so the peer is answered from
// another one. After a round trip through the messaging thread that thread
// gives the socket back a moment after the reply is handed over; the tests
// let a moment pass before a Request that is to make its own exchange.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/ipc/RemoteRequesterPeer.h"

namespace {

using namespace QuorTest::Requester;

// Receives one request on another thread and answers it "re:" + payload; the
// future yields the request (nothing when none came).
std::future<std::optional<RouterPeer::Request>> AnswerOne(RouterPeer& peer) {
  return std::async(std::launch::async, [&peer] {
    auto request = peer.receive();
    if (request) peer.reply(*request, "re:" + request->payload);
    return request;
  });
}

void LetTheSocketGoBack() { std::this_thread::sleep_for(20ms); }

// One round trip, then the socket idle: the next Request makes its own
// exchange.
bool WarmUp(Quor::RemoteRequester& requester, RouterPeer& peer) {
  auto answered = AnswerOne(peer);
  const bool replied = requester.Request("warm-up", 3000).has_value();
  const bool received = answered.get().has_value();
  LetTheSocketGoBack();
  return replied && received;
}

// Waits until the requesters' threads of this process have ended, where
// their names can be listed.
void ExpectRequesterThreadsEnd() {
  if (RequesterThreads() < 0) return;
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (RequesterThreads() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(RequesterThreads(), 0);
}

using RemoteRequesterCallerTest = RemoteRequesterTest;

TEST_F(RemoteRequesterCallerTest, AMissedReplyOnTheCallersThreadMeansANewSocket) {
  Quor::RemoteRequester requester("T", port.option());
  auto first = AnswerOne(peer);
  EXPECT_EQ(requester.Request("a", 3000).value_or("none"), "re:a");
  const std::string before = first.get()->identity;
  LetTheSocketGoBack();

  auto own = AnswerOne(peer);
  EXPECT_EQ(requester.Request("b", 3000).value_or("none"), "re:b");
  EXPECT_EQ(own.get()->identity, before);  // the same socket, still connected

  // Received and not answered in time; answered once the caller has given up.
  auto silent = std::async(std::launch::async, [this] { return peer.receive(); });
  EXPECT_FALSE(requester.Request("lost", 150).has_value());
  const auto lost = silent.get();
  ASSERT_TRUE(lost);
  peer.reply(*lost, "too late");

  auto after = AnswerOne(peer);
  EXPECT_EQ(requester.Request("c", 3000).value_or("none"), "re:c");  // never "too late"
  EXPECT_NE(after.get()->identity, before);

  Logs logs;
  EXPECT_EQ(logs.count("RemoteRequester(T) disconnected from " + Endpoint(peer.port()), 'D'), 1);
  EXPECT_EQ(logs.count("RemoteRequester(T) connected to " + Endpoint(peer.port()), 'D'), 2);
  EXPECT_EQ(logs.count("will attempt to connect to"), 1);
}

// While a caller's own exchange is in flight, requests from other threads
// queue, a second caller's included, and the messaging thread serves them,
// newest first, once the socket is back. Two threads on the socket at once
// would make the REQ socket refuse the second send, an exception here.
TEST_F(RemoteRequesterCallerTest, RequestsRacingACallersExchangeQueueBehindIt) {
  Quor::RemoteRequester requester("T", port.option());
  ASSERT_TRUE(WarmUp(requester, peer));

  auto own = std::async(std::launch::async, [&] { return requester.Request("own", 3000); });
  auto inFlight = peer.receive();
  ASSERT_TRUE(inFlight);
  ASSERT_EQ(inFlight->payload, "own");
  Reply q1 = requester.SendRequest("q1", 3000);
  Reply q2 = requester.SendRequest("q2", 3000);
  peer.reply(*inFlight, "re:own");
  EXPECT_EQ(own.get().value_or("none"), "re:own");

  auto next = peer.receive();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->payload, "q2");
  // A second caller while the messaging thread has the socket.
  auto second = std::async(std::launch::async, [&] { return requester.Request("second", 3000); });
  std::this_thread::sleep_for(20ms);
  peer.reply(*next, "re:q2");
  std::set<std::string> rest;
  for (int i = 0; i < 2; ++i) {
    auto request = peer.receive();
    ASSERT_TRUE(request);
    rest.insert(request->payload);
    peer.reply(*request, "re:" + request->payload);
  }
  EXPECT_EQ(rest, (std::set<std::string>{"q1", "second"}));
  EXPECT_EQ(q2.get().value_or("none"), "re:q2");
  EXPECT_EQ(q1.get().value_or("none"), "re:q1");
  EXPECT_EQ(second.get().value_or("none"), "re:second");
}

// Threads hammering one requester through both calls against an echoing
// peer: each caller gets its own reply, and every request is served. Newest
// first lets the others' requests hold an old one back while they keep the
// socket busy (for seconds under Wine), so no request here may expire.
TEST_F(RemoteRequesterCallerTest, CallersAndQueuedRequestsShareTheSocket) {
  Quor::RemoteRequester requester("T", port.option());
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    while (!stop) {
      if (auto request = peer.receive(20ms)) peer.reply(*request, "re:" + request->payload);
    }
  });
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::future<int>> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.push_back(std::async(std::launch::async, [&requester, t] {
      int right = 0;
      for (int i = 0; i < kEach; ++i) {
        const std::string payload = std::to_string(t) + ":" + std::to_string(i);
        // Odd threads mix in queued requests, so the two paths meet.
        const Optional<std::string> reply =
            t % 2 && i % 2 ? requester.SendRequest(payload, 60000).get() : requester.Request(payload, 60000);
        right += reply.value_or("") == "re:" + payload;
      }
      return right;
    }));
  }
  for (auto& worker : workers) EXPECT_EQ(worker.get(), kEach);
  stop = true;
  echo.join();
  Logs logs;
  EXPECT_EQ(logs.count("RemoteRequester(T) error"), 0);
  EXPECT_EQ(logs.count("disconnected from"), 0);
}

// Another thread destroys the requester while a caller's exchange is in
// flight: the exchange ends as it would have, a request queued behind it is
// still served, and the threads end.
TEST_F(RemoteRequesterCallerTest, DestroyedWhileACallersExchangeIsInFlight) {
  struct Case {
    const char* name;
    bool answered;  // the in-flight request gets its reply, else it times out
    bool queued;    // a request from another thread waits behind it
  };
  for (const Case& c : {Case{"answered, one queued", true, true}, Case{"timed out, none queued", false, false}}) {
    SCOPED_TRACE(c.name);
    auto requester = std::make_unique<Quor::RemoteRequester>("T", port.option());
    ASSERT_TRUE(WarmUp(*requester, peer));

    Quor::RemoteRequester* raw = requester.get();
    auto own = std::async(std::launch::async, [raw, &c] { return raw->Request("own", c.answered ? 3000 : 300); });
    auto inFlight = peer.receive();
    ASSERT_TRUE(inFlight);
    Reply queued;
    if (c.queued) queued = requester->SendRequest("queued", 3000);
    requester.reset();

    if (c.answered) peer.reply(*inFlight, "re:own");
    const Optional<std::string> reply = own.get();
    EXPECT_EQ(reply.value_or("none"), c.answered ? "re:own" : "none");
    if (c.queued) {
      auto next = peer.receive();
      ASSERT_TRUE(next);
      EXPECT_EQ(next->payload, "queued");
      peer.reply(*next, "re:queued");
      EXPECT_EQ(queued.get().value_or("none"), "re:queued");
    }
    ExpectRequesterThreadsEnd();
  }
}

}  // namespace
