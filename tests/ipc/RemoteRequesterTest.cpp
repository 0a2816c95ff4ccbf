// The remote requester against a real peer on loopback (see
// RemoteRequesterPeer.h), through SendRequest: the queue and the messaging
// thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/ipc/RemoteRequesterPeer.h"

namespace {

using namespace QuorTest::Requester;

TEST_F(RemoteRequesterTest, RoundTripsAndLogsTheConnectionOnce) {
  Quor::RemoteRequester requester("T", port.option());
  EXPECT_EQ(roundTrip(requester, peer, "ping").value_or("none"), "re:ping");

  Reply reply = requester.SendRequest(std::string("\0bin\xff", 5), 3000);
  auto request = peer.receive();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->payload, std::string("\0bin\xff", 5));
  peer.reply(*request, "");  // a zero-length reply is a reply
  auto empty = reply.get();
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");

  Logs logs;
  EXPECT_EQ(logs.count("RemoteRequester(T) will attempt to connect to " + Endpoint(peer.port()), 'D'), 1);
  EXPECT_EQ(logs.count("RemoteRequester(T) connected to " + Endpoint(peer.port()), 'D'), 1);
  EXPECT_EQ(logs.count("disconnected from"), 0);
}

TEST_F(RemoteRequesterTest, SendsTheNewestWaitingRequestFirst) {
  Quor::RemoteRequester requester("T", port.option());
  Reply first = requester.SendRequest("first", 3000);
  auto inFlight = peer.receive();
  ASSERT_TRUE(inFlight);
  Reply second = requester.SendRequest("second", 3000);
  Reply third = requester.SendRequest("third", 3000);
  peer.reply(*inFlight, "1");

  std::vector<std::string> order;
  for (int i = 0; i < 2; ++i) {
    auto next = peer.receive();
    ASSERT_TRUE(next);
    order.push_back(next->payload);
    peer.reply(*next, next->payload);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"third", "second"}));
  EXPECT_EQ(first.get().value_or(""), "1");
  EXPECT_EQ(third.get().value_or(""), "third");
  EXPECT_EQ(second.get().value_or(""), "second");
}

TEST_F(RemoteRequesterTest, ARequestPastItsDeadlineIsStillSent) {
  Quor::RemoteRequester requester("T", port.option());
  // The idle messaging thread takes the request at once; on a loaded machine
  // the time-out thread's pass (every 10 ms) can come first and answer it
  // from the queue, unsent, as it should. Such a round shows nothing (the
  // answer is given and nothing arrived) and runs again; the last is strict.
  constexpr int kRounds = 5;
  for (int round = 1;; ++round) {
    ASSERT_TRUE(roundTrip(requester, peer, "warm-up"));  // both threads idle now
    Reply late = requester.SendRequest("late", 0);
    const Optional<std::string> answer = late.get();
    auto request = peer.receive(round < kRounds ? 1s : 3s);
    if (!request && round < kRounds) continue;
    ASSERT_TRUE(request);
    EXPECT_EQ(request->payload, "late");
    EXPECT_FALSE(answer.has_value());  // 2 ms is not enough for this peer
    break;
  }
}

TEST_F(RemoteRequesterTest, AMissedReplyMeansANewSocket) {
  Quor::RemoteRequester requester("T", port.option());
  std::string first, second, third;
  ASSERT_TRUE(roundTrip(requester, peer, "a", &first));
  EXPECT_FALSE(missed(requester, peer, "b").has_value());
  ASSERT_TRUE(roundTrip(requester, peer, "c", &second));
  EXPECT_NE(first, second);
  EXPECT_FALSE(missed(requester, peer, "d").has_value());
  // This socket never gets a reply, so its loss is not a disconnection.
  EXPECT_FALSE(missed(requester, peer, "e").has_value());
  ASSERT_TRUE(roundTrip(requester, peer, "f", &third));
  EXPECT_NE(third, second);

  Logs logs;
  EXPECT_EQ(logs.count("RemoteRequester(T) disconnected from " + Endpoint(peer.port()), 'D'), 2);
  EXPECT_EQ(logs.count("RemoteRequester(T) connected to " + Endpoint(peer.port()), 'D'), 3);
  EXPECT_EQ(logs.count("will attempt to connect to"), 1);
}

TEST_F(RemoteRequesterTest, APortChangeTakesEffectAtTheNextReconnection) {
  RouterPeer other(QuorTest::FreePort());
  Quor::RemoteRequester requester("T", port.option());
  ASSERT_TRUE(roundTrip(requester, peer, "a"));
  port.port->store(other.port());
  ASSERT_TRUE(roundTrip(requester, peer, "still the old socket"));
  EXPECT_FALSE(missed(requester, peer, "lost").has_value());
  ASSERT_TRUE(roundTrip(requester, other, "b"));
  EXPECT_FALSE(missed(requester, other, "lost again").has_value());
  ASSERT_TRUE(roundTrip(requester, other, "c"));

  Logs logs;
  EXPECT_EQ(logs.count("RemoteRequester(T) will attempt to connect to " + Endpoint(peer.port())), 1);
  EXPECT_EQ(logs.count("RemoteRequester(T) will attempt to connect to " + Endpoint(other.port())), 1);
  EXPECT_EQ(logs.count("RemoteRequester(T) disconnected from " + Endpoint(peer.port())), 1);
}

TEST_F(RemoteRequesterTest, DestroyedWithRequestsQueuedServesThemThenEnds) {
  auto requester = std::make_unique<Quor::RemoteRequester>("T", port.option());
  Reply held = requester->SendRequest("held", 3000);
  auto inFlight = peer.receive();
  ASSERT_TRUE(inFlight);
  Reply queuedLong = requester->SendRequest("long", 3000);
  Reply queuedShort = requester->SendRequest("short", 3000);
  const bool namesVisible = RequesterThreads() >= 0;
  if (namesVisible) {
    // A thread names itself once it runs, and the detached threads of an
    // earlier requester of this process may still be on their way out.
    const auto started = std::chrono::steady_clock::now() + 5s;
    while (RequesterThreads() != 2 && std::chrono::steady_clock::now() < started) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(RequesterThreads(), 2);
  }
  requester.reset();

  peer.reply(*inFlight, "held done");
  EXPECT_EQ(held.get().value_or(""), "held done");
  for (const char* expected : {"short", "long"}) {
    auto next = peer.receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->payload, expected);
    peer.reply(*next, next->payload);
  }
  EXPECT_EQ(queuedShort.get().value_or(""), "short");
  EXPECT_EQ(queuedLong.get().value_or(""), "long");

  // Both threads end once the queue is empty. A listing of the process's
  // threads taken while one ends can miss a thread that is still there: gone
  // means gone in two listings in a row.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while ((RequesterThreads() > 0 || (std::this_thread::sleep_for(10ms), RequesterThreads() > 0)) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  if (namesVisible) {
    EXPECT_EQ(RequesterThreads(), 0);
  }
}

TEST_F(RemoteRequesterTest, RefusesRequestsPastTenThousandWaiting) {
  Quor::RemoteRequester requester("T", port.option());
  Reply held = requester.SendRequest("held", 10000);
  auto inFlight = peer.receive();
  ASSERT_TRUE(inFlight);

  std::vector<Reply> queued;
  for (int i = 0; i < 10001; ++i) queued.push_back(requester.SendRequest("q", 500));
  try {
    (void)requester.SendRequest("one too many", 500);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "RemoteResponder(T)::SendRequest: queue full");
  }
  // They expire in the queue: answered empty, none broken.
  int empty = 0;
  for (auto& reply : queued) empty += !reply.get().has_value();
  EXPECT_EQ(empty, 10001);

  peer.reply(*inFlight, "ok");
  EXPECT_EQ(held.get().value_or(""), "ok");
  EXPECT_TRUE(roundTrip(requester, peer, "after"));
}

TEST_F(RemoteRequesterTest, KeepsServingAfterAMisbehavingPeer) {
  struct Case {
    const char* name;
    // Runs the fault against the requester; may replace the peer.
    std::function<void(Quor::RemoteRequester&, std::unique_ptr<RouterPeer>&)> fault;
  };
  const std::vector<Case> cases = {
      {"garbage",
       [](Quor::RemoteRequester& r, std::unique_ptr<RouterPeer>& p) {
         Reply reply = r.SendRequest("q", 3000);
         auto request = p->receive();
         ASSERT_TRUE(request);
         const std::string garbage("\xff\x00\x08garbage\x80", 11);
         p->reply(*request, garbage);
         EXPECT_EQ(reply.get().value_or("none"), garbage);  // delivered verbatim
       }},
      {"answers twice",
       [](Quor::RemoteRequester& r, std::unique_ptr<RouterPeer>& p) {
         Reply reply = r.SendRequest("q", 3000);
         auto request = p->receive();
         ASSERT_TRUE(request);
         p->reply(*request, "one");
         p->reply(*request, "two");
         EXPECT_EQ(reply.get().value_or("none"), "one");
         std::this_thread::sleep_for(50ms);
       }},
      {"answers late",
       [](Quor::RemoteRequester& r, std::unique_ptr<RouterPeer>& p) {
         Reply reply = r.SendRequest("q", 100);
         auto request = p->receive();
         ASSERT_TRUE(request);
         EXPECT_FALSE(reply.get().has_value());
         p->reply(*request, "too late");
       }},
      {"dies mid-request",
       [](Quor::RemoteRequester& r, std::unique_ptr<RouterPeer>& p) {
         Reply reply = r.SendRequest("q", 200);
         ASSERT_TRUE(p->receive());
         const int port = p->port();
         p.reset();
         EXPECT_FALSE(reply.get().has_value());
         p = std::make_unique<RouterPeer>(port);  // the service comes back
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto own = std::make_unique<RouterPeer>(QuorTest::FreePort());
    PortSetting setting;
    setting.port->store(own->port());
    Quor::RemoteRequester requester(c.name, setting.option());
    ASSERT_TRUE(roundTrip(requester, *own, "before"));
    c.fault(requester, own);
    EXPECT_EQ(roundTrip(requester, *own, "next").value_or("none"), "re:next");
    EXPECT_EQ(roundTrip(requester, *own, "and next").value_or("none"), "re:and next");
  }
}

TEST_F(RemoteRequesterTest, RecoversFromAnEndpointThatCannotBeConnected) {
  port.port->store(-1);
  Quor::RemoteRequester requester("T", port.option());
  Reply reply = requester.SendRequest("nowhere", 200);
  EXPECT_FALSE(reply.get().has_value());  // expired in the queue
  std::this_thread::sleep_for(500ms);

  port.port->store(peer.port());
  EXPECT_EQ(roundTrip(requester, peer, "somewhere").value_or("none"), "re:somewhere");

  Logs logs;
  const int errors = logs.count("RemoteRequester(T) error: zmq_connect(tcp://127.0.0.1:-1) failed: -1/", 'E');
  EXPECT_GE(errors, 1);
  // Retried with a pause, not in a tight loop.
  EXPECT_LE(errors, 30);
}

}  // namespace
