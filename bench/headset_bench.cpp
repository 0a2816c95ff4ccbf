// The headset client against quor-runtime, a second process:
// - GetHmdPose (one 784-byte record copy under the map's lock, with the
//   registration check) against a memcpy of 784 bytes under a mutex.
//   Goals: median at most 1 us and at most 3x the baseline.
// - a RUNTIMEINFO command answered by quor-runtime against the round trip of
//   a raw libzmq REP echo peer, also in a process of its own, both over a raw
//   REQ socket. Goal: at most 1.3x.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zmq.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "headset/ClientHeadset.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

int gPort = 0;
int gEchoPort = 0;

std::map<std::string, double>& Medians() {
  static std::map<std::string, double> medians;
  return medians;
}

void RecordMedian(benchmark::State& state, const std::string& name, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  const double median = samples[samples.size() / 2];
  state.counters[name + "_median_us"] = median;
  Medians()[name] = median;
}

double Us(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

int FreePort() {
  void* context = zmq_ctx_new();
  void* socket = zmq_socket(context, ZMQ_REP);
  zmq_bind(socket, "tcp://127.0.0.1:*");
  char endpoint[256];
  size_t size = sizeof endpoint;
  zmq_getsockopt(socket, ZMQ_LAST_ENDPOINT, endpoint, &size);
  const int port = std::atoi(std::strrchr(endpoint, ':') + 1);
  zmq_close(socket);
  zmq_ctx_term(context);
  return port;
}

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
    char buffer[512];
    if (zmq_send(socket_, payload.data(), payload.size(), 0) < 0) return false;
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    return zmq_poll(&item, 1, 1000) == 1 && zmq_recv(socket_, buffer, sizeof buffer, 0) > 0;
  }

 private:
  void* context_ = zmq_ctx_new();
  void* socket_ = nullptr;
};

// A REP echo peer in a child process: the baseline pays the same process
// boundary as the runtime does.
pid_t StartEchoPeer(int port) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  void* context = zmq_ctx_new();
  void* socket = zmq_socket(context, ZMQ_REP);
  if (zmq_bind(socket, ("tcp://127.0.0.1:" + std::to_string(port)).c_str()) != 0) _exit(1);
  for (;;) {
    zmq_msg_t message;
    zmq_msg_init(&message);
    if (zmq_msg_recv(&message, socket, 0) >= 0) zmq_msg_send(&message, socket, 0);
    zmq_msg_close(&message);
  }
}

pid_t StartRuntime(int port) {
  const std::string program = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "quor-runtime").string();
  std::string portText = std::to_string(port);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--port"), portText.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

std::string RuntimeInfoRequest() {
  Quor::ServiceCommand command;
  command.set_op(Quor::ServiceCommand::RUNTIMEINFO);
  command.set_processid(static_cast<uint64_t>(getpid()));
  command.set_protocolversion(18);
  return command.SerializeAsString();
}

void BM_HmdPose(benchmark::State& state) {
  auto client = Quor::ClientHeadset::make();
  if (!client || client->Initialise(2) != QuorPublic::ErrorCode::None) {
    state.SkipWithError("no headset client");
    return;
  }
  Pose pose;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (client->GetHmdPose(&pose) != QuorPublic::ErrorCode::None) {
    if (Clock::now() > deadline) {
      state.SkipWithError("the runtime's pose region did not open");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The baseline: the same amount of bytes under an uncontended lock.
  std::mutex mutex;
  alignas(8) unsigned char source[784] = {1};
  alignas(8) unsigned char destination[784];
  constexpr int kBatch = 200;  // calls per sample, for a clock that resolves them
  std::vector<double> poseUs, copyUs;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      if (client->GetHmdPose(&pose) != QuorPublic::ErrorCode::None) state.SkipWithError("GetHmdPose failed");
      benchmark::DoNotOptimize(pose);
    }
    poseUs.push_back(Us(start) / kBatch);
    start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      std::memcpy(destination, source, sizeof source);
      benchmark::DoNotOptimize(destination);
      benchmark::ClobberMemory();
    }
    copyUs.push_back(Us(start) / kBatch);
  }
  RecordMedian(state, "pose", poseUs);
  RecordMedian(state, "copy", copyUs);
}

void BM_RuntimeInfo(benchmark::State& state) {
  RawClient runtime(gPort), echo(gEchoPort);
  const std::string request = RuntimeInfoRequest();
  std::vector<double> runtimeUs, echoUs;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!echo.roundTrip(request)) {
      state.SkipWithError("echo round trip failed");
      break;
    }
    echoUs.push_back(Us(start));
    start = Clock::now();
    if (!runtime.roundTrip(request)) {
      state.SkipWithError("runtime round trip failed");
      break;
    }
    runtimeUs.push_back(Us(start));
  }
  RecordMedian(state, "runtime", runtimeUs);
  RecordMedian(state, "echo", echoUs);
}

BENCHMARK(BM_HmdPose)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RuntimeInfo)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A private drive: the client reads the runtime's port from its configuration file.
  const fs::path drive = fs::temp_directory_path() / ("quor-headset-bench-" + std::to_string(getpid()));
  fs::create_directories(drive / "ProgramData" / "QUOR");
  setenv("QUOR_DRIVE_C", drive.c_str(), 1);
  gPort = FreePort();
  gEchoPort = FreePort();
  std::ofstream(drive / "ProgramData" / "QUOR" / "QuorVR.config")
      << "RUNTIME_IPC_PORT=" << gPort << "\nAUTOSTART_SERVICE=false\n";
  const pid_t runtime = StartRuntime(gPort);
  const pid_t echo = StartEchoPeer(gEchoPort);
  {
    RawClient probe(gPort);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!probe.roundTrip(RuntimeInfoRequest()) && Clock::now() < deadline) {
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& medians = Medians();
  if (medians.count("pose") && medians.count("copy")) {
    const double ratio = medians.at("pose") / medians.at("copy");
    std::printf("GetHmdPose: median %.3f us (goal <= 1), memcpy of 784 bytes under a mutex %.3f us, ratio %.2f (goal <= 3) %s\n",
                medians.at("pose"), medians.at("copy"), ratio, ratio <= 3 && medians.at("pose") <= 1 ? "OK" : "OVER");
  }
  if (medians.count("runtime") && medians.count("echo")) {
    const double ratio = medians.at("runtime") / medians.at("echo");
    std::printf("RUNTIMEINFO: median %.1f us, raw REP echo %.1f us, ratio %.2f (goal <= 1.3) %s\n", medians.at("runtime"),
                medians.at("echo"), ratio, ratio <= 1.3 ? "OK" : "OVER");
  }
  kill(runtime, SIGTERM);
  kill(echo, SIGKILL);
  waitpid(runtime, nullptr, 0);
  waitpid(echo, nullptr, 0);
  fs::remove_all(drive);
  return 0;
}
