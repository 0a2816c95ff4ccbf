// The remote requester's test peer and fixture: a ROUTER socket on loopback
// driven by the test, so each test decides exactly when (and whether, and how
// often) a request is answered; a ROUTER also tells the requester's
// connections apart by their identities.
#pragma once

#include <gtest/gtest.h>
#include <zmq.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ipc/RemoteRequester.h"
#include "ipc/ZmqContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
#include "tests/support/TestEnvironment.h"

namespace QuorTest::Requester {

using namespace std::chrono_literals;
using Quor::Optional;
using Reply = std::future<Optional<std::string>>;

inline void* TestContext() {
  static void* context = zmq_ctx_new();
  return context;
}

class RouterPeer {
 public:
  struct Request {
    std::string identity;
    std::string payload;
  };

  explicit RouterPeer(int port) : port_(port) {
    socket_ = zmq_socket(TestContext(), ZMQ_ROUTER);
    int linger = 0;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
    // A peer bound again on the port of one just closed may have to wait for
    // libzmq's I/O thread to release it.
    for (int attempt = 0; zmq_bind(socket_, endpoint.c_str()) != 0; ++attempt) {
      if (attempt == 100) throw std::runtime_error("RouterPeer: cannot bind " + endpoint);
      std::this_thread::sleep_for(10ms);
    }
  }
  ~RouterPeer() { close(); }
  RouterPeer(const RouterPeer&) = delete;
  RouterPeer& operator=(const RouterPeer&) = delete;

  void close() {
    if (socket_) zmq_close(socket_);
    socket_ = nullptr;
  }

  // One request: [identity][empty delimiter][payload].
  std::optional<Request> receive(std::chrono::milliseconds timeout = 3s) {
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    if (zmq_poll(&item, 1, static_cast<long>(timeout.count())) <= 0) return std::nullopt;
    std::vector<std::string> frames;
    int more = 1;
    while (more) {
      zmq_msg_t msg;
      zmq_msg_init(&msg);
      zmq_msg_recv(&msg, socket_, 0);
      frames.emplace_back(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
      more = zmq_msg_more(&msg);
      zmq_msg_close(&msg);
    }
    if (frames.size() != 3 || !frames[1].empty()) throw std::runtime_error("RouterPeer: unexpected envelope");
    return Request{frames[0], frames[2]};
  }

  void reply(const Request& to, const std::string& bytes) {
    zmq_send(socket_, to.identity.data(), to.identity.size(), ZMQ_SNDMORE);
    zmq_send(socket_, "", 0, ZMQ_SNDMORE);
    zmq_send(socket_, bytes.data(), bytes.size(), 0);
  }

  int port() const { return port_; }

 private:
  int port_;
  void* socket_ = nullptr;
};

// A port option whose changes are seen at once (the configuration file is
// re-read only every few seconds).
struct PortSetting {
  std::shared_ptr<std::atomic<int>> port = std::make_shared<std::atomic<int>>(0);
  Quor::ConfigOption<int> option() const {
    auto value = port;
    return {[value] { return value->load(); }, [value](int v) { value->store(v); }};
  }
};

struct Logs {
  std::vector<QuorTest::CapturedLog> records = QuorTest::LogCapture::instance().collect();
  int count(const std::string& needle, char level = 0) const {
    int n = 0;
    for (const auto& r : records) n += r.text.find(needle) != std::string::npos && (level == 0 || r.level == level);
    return n;
  }
};

inline std::string Endpoint(int port) { return "tcp://127.0.0.1:" + std::to_string(port); }

// Threads of this process whose name begins as a requester thread's does
// (Linux keeps 15 bytes, which is where both names are cut).
inline int RequesterThreads() { return QuorTest::ThreadsNamedLike("RemoteRequester"); }

class RemoteRequesterTest : public testing::Test {
 protected:
  RemoteRequesterTest() : peer(QuorTest::FreePort()) {
    port.port->store(peer.port());
    QuorTest::LogCapture::instance().collect(0ms);
    // The module's context starts libzmq's threads with its first socket, and
    // on Linux a new thread carries its creator's name until it runs and
    // renames itself: started by a requester thread (its first log line),
    // a thread not yet run on a loaded machine counts as a requester's.
    zmq_close(zmq_socket(Quor::ZmqContext::get(), ZMQ_REQ));
  }

  // One request answered by the peer with `answer`; returns what the caller got.
  Optional<std::string> roundTrip(Quor::RemoteRequester& requester, RouterPeer& by, const std::string& payload,
                                  std::string* identity = nullptr) {
    Reply reply = requester.SendRequest(payload, 3000);
    auto request = by.receive();
    if (!request) return Optional<std::string>();
    EXPECT_EQ(request->payload, payload);
    if (identity) *identity = request->identity;
    by.reply(*request, "re:" + payload);
    return reply.get();
  }

  // A request that the peer receives and never answers.
  Optional<std::string> missed(Quor::RemoteRequester& requester, RouterPeer& by, const std::string& payload) {
    Reply reply = requester.SendRequest(payload, 150);
    EXPECT_TRUE(by.receive().has_value()) << payload;
    return reply.get();
  }

  RouterPeer peer;
  PortSetting port;
};

}  // namespace QuorTest::Requester
