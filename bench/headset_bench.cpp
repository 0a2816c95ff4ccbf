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

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "bench/RawReqClient.h"
#include "headset/ClientHeadset.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"

extern char** environ;

namespace {

using Clock = BenchMedians::Clock;
namespace fs = std::filesystem;

int gPort = 0;
int gEchoPort = 0;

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
    poseUs.push_back(BenchMedians::ElapsedUs(start) / kBatch);
    start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      std::memcpy(destination, source, sizeof source);
      benchmark::DoNotOptimize(destination);
      benchmark::ClobberMemory();
    }
    copyUs.push_back(BenchMedians::ElapsedUs(start) / kBatch);
  }
  auto& medians = BenchMedians::instance();
  medians.record(state, "pose", poseUs, "pose_median_us");
  medians.record(state, "copy", copyUs, "copy_median_us");
}

void BM_RuntimeInfo(benchmark::State& state) {
  RawReqClient runtime(gPort), echo(gEchoPort);
  const std::string request = RuntimeInfoRequest();
  std::vector<double> runtimeUs, echoUs;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!echo.roundTrip(request)) {
      state.SkipWithError("echo round trip failed");
      break;
    }
    echoUs.push_back(BenchMedians::ElapsedUs(start));
    start = Clock::now();
    if (!runtime.roundTrip(request)) {
      state.SkipWithError("runtime round trip failed");
      break;
    }
    runtimeUs.push_back(BenchMedians::ElapsedUs(start));
  }
  auto& medians = BenchMedians::instance();
  medians.record(state, "runtime", runtimeUs, "runtime_median_us");
  medians.record(state, "echo", echoUs, "echo_median_us");
}

BENCHMARK(BM_HmdPose)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RuntimeInfo)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A private drive: the client reads the runtime's port from its configuration file.
  gPort = FreeLoopbackPort();
  gEchoPort = FreeLoopbackPort();
  BenchDrive drive("RUNTIME_IPC_PORT=" + std::to_string(gPort) + "\nAUTOSTART_SERVICE=false\n");
  const pid_t runtime = StartRuntime(gPort);
  const pid_t echo = StartEchoPeer(gEchoPort);
  // A REQ socket whose request went unanswered can send no other: a new one
  // for each try.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!RawReqClient(gPort).roundTrip(RuntimeInfoRequest()) && Clock::now() < deadline) {
  }
  const bool ran = RunBenchmarks(argc, argv);
  const auto& medians = BenchMedians::instance();
  if (const auto r = medians.ratio("pose", "copy")) {
    std::printf("GetHmdPose: median %.3f us (goal <= 1), memcpy of 784 bytes under a mutex %.3f us, ratio %.2f (goal <= 3) %s\n",
                r->value, r->base, r->ratio, r->ratio <= 3 && r->value <= 1 ? "OK" : "OVER");
    BenchMedians::Goal("GetHmdPose with a live runtime", r->value, 1.0, "us");
    BenchMedians::Goal("GetHmdPose, against a locked memcpy of the 784-byte record", *r, 3.0);
  }
  if (const auto r = medians.ratio("runtime", "echo")) {
    std::printf("RUNTIMEINFO: median %.1f us, raw REP echo %.1f us, ratio %.2f (goal <= 1.3) %s\n", r->value, r->base,
                r->ratio, r->ratio <= 1.3 ? "OK" : "OVER");
    BenchMedians::Goal("RUNTIMEINFO answered by quor-runtime, against a raw REP echo", *r, 1.3);
  }
  // A start that failed left -1, which kill would take for every process.
  if (runtime > 0) {
    kill(runtime, SIGTERM);
    waitpid(runtime, nullptr, 0);
  }
  if (echo > 0) {
    kill(echo, SIGKILL);
    waitpid(echo, nullptr, 0);
  }
  return ran ? 0 : 1;
}
