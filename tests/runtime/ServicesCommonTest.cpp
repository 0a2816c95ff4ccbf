// What the stand-in programs share (services/common): command lines, numbers
// and the configuration file read by one set of rules, the faults they are
// told to make, and the request socket that keeps serving through messages
// that are no requests, peers that vanish and peers that send too much.
#include <gtest/gtest.h>
#include <zmq.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "services/common/ArgumentReader.h"
#include "services/common/ConfigText.h"
#include "services/common/FaultPlan.h"
#include "services/common/NumberText.h"
#include "services/common/RequestServer.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using QuorServices::ArgumentReader;
using QuorServices::FaultPlan;
using QuorServices::RequestServer;

TEST(ArgumentReader, SplitsOnlyLongOptionsAndTakesValuesAsWritten) {
  // Each option is read as "name" or, when it takes a value, "name:value"
  // ("name:-" at the end of the line); "=" marks a value written inline.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> options;  // the options that take a value
    std::string read;
  } cases[] = {
      {{"--port", "80", "--quiet"}, {"--port"}, "--port:80 --quiet"},
      {{"--port=80", "--quiet"}, {"--port"}, "--port:80= --quiet"},
      {{"--a=b=c"}, {"--a"}, "--a:b=c="},
      {{"--empty="}, {"--empty"}, "--empty:="},
      {{"--quiet=yes"}, {}, "--quiet="},
      {{"--snapshot", "x=1", "-h=2", "y=3"}, {"--snapshot"}, "--snapshot:x=1 -h=2 y=3"},
      {{"--snapshot", "--quiet"}, {"--snapshot"}, "--snapshot:--quiet"},
      {{"--quiet", "--port"}, {"--port"}, "--quiet --port:-"},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    ArgumentReader reader(c.args);
    std::string read;
    while (reader.next()) {
      if (!read.empty()) read += ' ';
      read += reader.name();
      const bool inlineValue = reader.hasInlineValue();
      if (std::find(c.options.begin(), c.options.end(), reader.name()) != c.options.end()) {
        const auto value = reader.value();
        read += ":" + value.value_or("-") + (inlineValue ? "=" : "");
      } else if (inlineValue) {
        read += "=";
      }
    }
    EXPECT_EQ(read, c.read) << testing::PrintToString(c.args);
  }
  const std::vector<std::string> args{"--port=80"};
  ArgumentReader reader(args);
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.given(), "--port=80") << "what an unknown-option text quotes";
}

TEST(NumberText, TheWholeTextIsTheNumberAndInRange) {
  struct Whole {
    const char* text;
    long long low, high;
    std::optional<long long> value;
  } wholes[] = {
      {"80", 1, 65535, 80},          {"65535", 1, 65535, 65535}, {"65536", 1, 65535, std::nullopt},
      {"0", 1, 65535, std::nullopt}, {"-3", -5, 5, -3},          {"+3", -5, 5, std::nullopt},
      {" 3", 0, 9, std::nullopt},    {"3 ", 0, 9, std::nullopt}, {"3x", 0, 9, std::nullopt},
      {"0x10", 0, 99, std::nullopt}, {"", 0, 9, std::nullopt},   {"99999999999999999999", 0, 1LL << 62, std::nullopt},
  };
  for (const Whole& w : wholes) {
    EXPECT_EQ(QuorServices::ParseWholeNumber(w.text, w.low, w.high), w.value) << "'" << w.text << "'";
  }
  struct Real {
    const char* text;
    std::optional<double> value;
  } reals[] = {
      {"90", 90.0},        {"59.94", 59.94},         {"1e2", 100.0},          {"0.5", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"90Hz", std::nullopt}, {"", std::nullopt},
  };
  for (const Real& r : reals) {
    EXPECT_EQ(QuorServices::ParseRealNumber(r.text, 1.0, 1000.0), r.value) << "'" << r.text << "'";
  }
}

TEST(ConfigText, ReadByTheModulesRules) {
  struct Case {
    const char* text;
    QuorServices::ConfigValues values;
  } cases[] = {
      {"A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
      {"  A=1  \r\n\tB=2\t\n", {{"A", "1"}, {"B", "2"}}},
      {"A = 1\n", {{"A ", " 1"}}},
      {"A=1\nA=2\n", {{"A", "1"}}},
      {"A=\nA=2\n", {{"A", "2"}}},
      {"# A=1\n=1\nA\n\n", {}},
      {"A=b=c\n", {{"A", "b=c"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(QuorServices::ParseConfigText(c.text), c.values) << c.text;
}

TEST(FaultPlan, DropsWinOverGarbageAndGarbageParsesAsNoReply) {
  const FaultPlan plan{0, 3, 2};
  std::vector<FaultPlan::Fate> fates;
  for (uint64_t request = 1; request <= 6; ++request) fates.push_back(plan.fateOf(request));
  using Fate = FaultPlan::Fate;
  EXPECT_EQ(fates, (std::vector<Fate>{Fate::Answer, Fate::Garbage, Fate::Drop, Fate::Garbage, Fate::Answer, Fate::Drop}));
  EXPECT_EQ(FaultPlan{}.fateOf(1), Fate::Answer);

  for (uint64_t request = 1; request <= 50; ++request) {
    const std::string bytes = QuorServices::GarbageReply(request);
    Quor::ServerResponse runtimeReply;
    Quor::CompositorServiceReply compositorReply;
    EXPECT_FALSE(runtimeReply.ParseFromString(bytes)) << request;
    EXPECT_FALSE(compositorReply.ParseFromString(bytes)) << request;
  }
  EXPECT_NE(QuorServices::GarbageReply(1), QuorServices::GarbageReply(2));
}

// A RequestServer serving on a thread of the test, answering "re:" + the
// request; what it says is kept.
class Served : public ::testing::Test {
 protected:
  void start(FaultPlan faults = {}) {
    port = QuorTest::FreePort();
    server = std::make_unique<RequestServer>(port, faults, [this](const std::string& text) {
      std::lock_guard lock(mutex);
      said.push_back(text);
    });
    thread = std::thread([this] {
      server->serve(stop, 20, [this](const RequestServer::Request& request) {
        handled.fetch_add(1);
        return "re:" + request.payload;
      });
    });
  }
  void TearDown() override {
    stop.store(true);
    if (thread.joinable()) thread.join();
    for (void* socket : sockets) zmq_close(socket);
    zmq_ctx_term(context);
  }

  void* connect(int type) {
    void* socket = zmq_socket(context, type);
    const int linger = 0;
    zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof linger);
    zmq_connect(socket, ("tcp://127.0.0.1:" + std::to_string(port)).c_str());
    sockets.push_back(socket);
    return socket;
  }
  // One round trip through a fresh REQ socket: the reply, or nothing within `timeoutMs`.
  std::optional<std::string> ask(const std::string& request, int timeoutMs = 2000) {
    void* socket = connect(ZMQ_REQ);
    zmq_send(socket, request.data(), request.size(), 0);
    zmq_pollitem_t item{socket, 0, ZMQ_POLLIN, 0};
    if (zmq_poll(&item, 1, timeoutMs) <= 0) return std::nullopt;
    char buffer[256];
    const int size = zmq_recv(socket, buffer, sizeof buffer, 0);
    if (size < 0) return std::nullopt;
    return std::string(buffer, std::min<size_t>(size, sizeof buffer));
  }
  std::vector<std::string> saidSoFar() {
    std::lock_guard lock(mutex);
    return said;
  }

  void* context = zmq_ctx_new();
  std::vector<void*> sockets;
  int port = 0;
  std::unique_ptr<RequestServer> server;
  std::atomic<bool> stop{false};
  std::atomic<int> handled{0};
  std::thread thread;
  std::mutex mutex;
  std::vector<std::string> said;
};

TEST_F(Served, MessagesThatAreNoRequestsAreDroppedAndServingGoesOn) {
  start();
  void* dealer = connect(ZMQ_DEALER);
  // No empty delimiter before the payload, then a delimiter with nothing after it.
  zmq_send(dealer, "junk", 4, 0);
  zmq_send(dealer, "", 0, 0);
  EXPECT_EQ(ask("one"), "re:one");
  EXPECT_EQ(ask("two"), "re:two");
  EXPECT_EQ(server->requests(), 2u);
  EXPECT_EQ(handled.load(), 2);
  const auto heard = saidSoFar();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "dropped a message of 2 frames that is no request"), 2)
      << testing::PrintToString(heard);

  // A DEALER that writes the delimiter itself is a request peer like any other.
  zmq_send(dealer, "", 0, ZMQ_SNDMORE);
  zmq_send(dealer, "three", 5, 0);
  zmq_pollitem_t item{dealer, 0, ZMQ_POLLIN, 0};
  ASSERT_EQ(zmq_poll(&item, 1, 2000), 1);
  char frame[16];
  EXPECT_EQ(zmq_recv(dealer, frame, sizeof frame, 0), 0) << "the delimiter comes back";
  const int size = zmq_recv(dealer, frame, sizeof frame, 0);
  EXPECT_EQ(std::string(frame, std::max(size, 0)), "re:three");
}

TEST_F(Served, APeerThatLeavesBeforeItsReplyOrSendsTooMuchCostsOnlyItsMessage) {
  start(FaultPlan{100, 0, 0});
  {
    void* gone = connect(ZMQ_REQ);
    zmq_send(gone, "gone", 4, 0);
    // Gone while the server holds its reply back.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (handled.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    zmq_close(gone);
    sockets.erase(std::find(sockets.begin(), sockets.end(), gone));
  }
  void* flood = connect(ZMQ_DEALER);
  const std::string big(RequestServer::kMaxMessageBytes + 1, 'x');
  zmq_send(flood, "", 0, ZMQ_SNDMORE);
  zmq_send(flood, big.data(), big.size(), 0);
  EXPECT_EQ(ask("after"), "re:after");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(handled.load(), 2) << "the one that left was served, the flood never reached the handler";
}

TEST_F(Served, FaultsAreMadeAndSaid) {
  start(FaultPlan{0, 3, 2});
  std::vector<std::string> outcome;
  for (int i = 1; i <= 4; ++i) {
    const auto reply = ask("r" + std::to_string(i), i == 3 ? 300 : 2000);
    outcome.push_back(!reply ? "none" : *reply == "re:r" + std::to_string(i) ? "reply" : "garbage");
  }
  EXPECT_EQ(outcome, (std::vector<std::string>{"reply", "garbage", "none", "garbage"}));
  EXPECT_EQ(handled.load(), 3) << "a request due for garbage is still handled; a dropped one is not";
  EXPECT_EQ(saidSoFar(), (std::vector<std::string>{"fault: request 2 answered with garbage",
                                                   "fault: request 3 left unanswered",
                                                   "fault: request 4 answered with garbage"}));
}

TEST_F(Served, APortInUseIsAClearError) {
  start();
  try {
    RequestServer second(port, {});
    ADD_FAILURE() << "bound a port in use";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot listen on tcp://127.0.0.1:" + std::to_string(port) + ": Address already in use");
  }
}

}  // namespace
