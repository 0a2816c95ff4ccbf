// Round trip through a RemoteRequester to a REP echo peer on loopback,
// against a raw libzmq REQ/REP round trip to the same kind of peer measured
// in the same run. Goal: the requester's median at most 1.25x the raw one.
// The time includes the hand-over to the messaging thread and back, which a
// raw socket used on the caller's own thread does not pay.
#include "bench/BenchDrive.h"
#include <benchmark/benchmark.h>
#include <zmq.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ipc/RemoteRequester.h"

namespace {

using Clock = std::chrono::steady_clock;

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

std::map<std::string, double>& Medians() {
  static std::map<std::string, double> medians;
  return medians;
}

void RecordMedian(benchmark::State& state, const std::string& name, std::vector<double>& samplesUs) {
  if (samplesUs.empty()) return;
  std::nth_element(samplesUs.begin(), samplesUs.begin() + samplesUs.size() / 2, samplesUs.end());
  const double median = samplesUs[samplesUs.size() / 2];
  state.counters[name + "_median_us"] = median;
  Medians()[name] = median;
}

// A raw libzmq REQ socket in a context of its own, as the module's socket is
// (the peer is another process in real use, with its own I/O thread).
class RawClient {
 public:
  explicit RawClient(int port) {
    socket_ = zmq_socket(context_, ZMQ_REQ);
    int linger = 0;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    zmq_connect(socket_, ("tcp://127.0.0.1:" + std::to_string(port)).c_str());
  }
  ~RawClient() {
    zmq_close(socket_);
    zmq_ctx_term(context_);
  }
  bool roundTrip(const std::string& payload) {
    char buffer[256];
    if (zmq_send(socket_, payload.data(), payload.size(), 0) < 0) return false;
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    return zmq_poll(&item, 1, 1000) == 1 && zmq_recv(socket_, buffer, sizeof buffer, 0) >= 0;
  }

 private:
  void* context_ = zmq_ctx_new();
  void* socket_ = nullptr;
};

double Us(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

// Each iteration makes one raw round trip and one through the requester, each
// timed on its own, so that a busy machine slows both alike.
void BM_RoundTrip(benchmark::State& state) {
  EchoPeer rawPeer, requesterPeer;
  RawClient raw(rawPeer.port());
  const int port = requesterPeer.port();
  Quor::RemoteRequester requester("Bench", {[port] { return port; }, [](int) {}});
  std::vector<double> rawUs, requesterUs;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!raw.roundTrip(kPayload)) {
      state.SkipWithError("raw round trip failed");
      break;
    }
    rawUs.push_back(Us(start));

    start = Clock::now();
    auto reply = requester.SendRequest(kPayload, 1000).get();
    if (!reply || reply->size() != kPayload.size()) {
      state.SkipWithError("requester round trip failed");
      break;
    }
    requesterUs.push_back(Us(start));
  }
  RecordMedian(state, "raw", rawUs);
  RecordMedian(state, "requester", requesterUs);
}

BENCHMARK(BM_RoundTrip)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  UseBenchDrive();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& medians = Medians();
  if (medians.count("raw") && medians.count("requester")) {
    const double ratio = medians.at("requester") / medians.at("raw");
    std::printf("requester round trip: median %.1f us, raw REQ/REP %.1f us, ratio %.2f (goal <= 1.25) %s\n",
                medians.at("requester"), medians.at("raw"), ratio, ratio <= 1.25 ? "OK" : "OVER");
  }
  return 0;
}
