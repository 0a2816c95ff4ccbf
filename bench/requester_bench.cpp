// Round trip through a RemoteRequester to a REP echo peer on loopback,
// against a raw libzmq REQ/REP round trip to the same kind of peer measured
// in the same run. Goal: the requester's median at most 1.25x the raw one,
// for Request, the call both service clients make: with the requester idle
// it makes the exchange on the caller's thread. A request queued through
// SendRequest pays the hand-over to the messaging thread and back, which a
// raw socket used on the caller's own thread does not; its ratio is printed
// beside the goal.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <zmq.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "bench/RawReqClient.h"
#include "ipc/RemoteRequester.h"

namespace {

using Clock = BenchMedians::Clock;

void* Context() {
  static void* context = zmq_ctx_new();
  return context;
}

// A REP socket on its own thread answering every frame with the same bytes.
class EchoPeer {
 public:
  EchoPeer() {
    socket_ = zmq_socket(Context(), ZMQ_REP);
    int linger = 0;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    int timeout = 50;  // lets the thread notice the stop flag
    zmq_setsockopt(socket_, ZMQ_RCVTIMEO, &timeout, sizeof timeout);
    if (zmq_bind(socket_, "tcp://127.0.0.1:*") != 0) std::abort();
    char endpoint[256];
    size_t size = sizeof endpoint;
    zmq_getsockopt(socket_, ZMQ_LAST_ENDPOINT, endpoint, &size);
    port_ = std::atoi(std::strrchr(endpoint, ':') + 1);
    thread_ = std::thread([this] { run(); });
  }
  ~EchoPeer() {
    stop_ = true;
    thread_.join();
    zmq_close(socket_);
  }
  int port() const { return port_; }

 private:
  void run() {
    pthread_setname_np(pthread_self(), "bench-echo");
    while (!stop_) {
      zmq_msg_t msg;
      zmq_msg_init(&msg);
      if (zmq_msg_recv(&msg, socket_, 0) >= 0) zmq_msg_send(&msg, socket_, 0);
      zmq_msg_close(&msg);
    }
  }

  void* socket_ = nullptr;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

const std::string kPayload(64, 'r');  // about the size of a heartbeat command

// Each iteration makes one raw round trip and two through the requester, each
// timed on its own, so that a busy machine slows all alike.
void BM_RoundTrip(benchmark::State& state) {
  EchoPeer rawPeer, requesterPeer;
  RawReqClient raw(rawPeer.port());
  const int port = requesterPeer.port();
  Quor::RemoteRequester requester("Bench", {[port] { return port; }, [](int) {}});
  std::vector<double> rawUs, requesterUs, queuedUs;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!raw.roundTrip(kPayload)) {
      state.SkipWithError("raw round trip failed");
      break;
    }
    rawUs.push_back(BenchMedians::ElapsedUs(start));

    start = Clock::now();
    auto reply = requester.Request(kPayload, 1000);
    if (!reply || reply->size() != kPayload.size()) {
      state.SkipWithError("requester round trip failed");
      break;
    }
    requesterUs.push_back(BenchMedians::ElapsedUs(start));

    start = Clock::now();
    reply = requester.SendRequest(kPayload, 1000).get();
    if (!reply || reply->size() != kPayload.size()) {
      state.SkipWithError("queued requester round trip failed");
      break;
    }
    queuedUs.push_back(BenchMedians::ElapsedUs(start));
  }
  auto& medians = BenchMedians::instance();
  medians.record(state, "raw", rawUs, "raw_median_us");
  medians.record(state, "requester", requesterUs, "requester_median_us");
  medians.record(state, "queued", queuedUs, "queued_median_us");
}

BENCHMARK(BM_RoundTrip)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  BenchDrive drive;
  if (!RunBenchmarks(argc, argv)) return 1;
  if (const auto r = BenchMedians::instance().ratio("requester", "raw")) {
    std::printf("requester round trip: median %.1f us, raw REQ/REP %.1f us, ratio %.2f (goal <= 1.25) %s\n", r->value,
                r->base, r->ratio, r->ratio <= 1.25 ? "OK" : "OVER");
    BenchMedians::Goal("RemoteRequester round trip, against a raw REQ/REP round trip", *r, 1.25);
  }
  if (const auto q = BenchMedians::instance().ratio("queued", "raw")) {
    std::printf("queued through the messaging thread (SendRequest): median %.1f us, ratio %.2f\n", q->value, q->ratio);
  }
  return 0;
}
