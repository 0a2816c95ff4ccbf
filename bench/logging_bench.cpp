// SendLog of a 100-byte Debug line while no collector listens, against a raw
// zmq_send of the same bytes on the same kind of socket (PUSH, send time-out
// 0, connected to a port nobody listens on), measured in the same run.
// Goals: SendLog's median at most 2 us and at most 2x the raw send's.
//
// Both sockets are first filled to their high-water mark, so every measured
// send meets the steady state of a missing collector: the queue is full and
// the record is dropped at once.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zmq.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/logging/LogStream.h"
#include "ipc/ZmqContext.h"

namespace {

const std::string kLine(100, 'd');
int gDeadPort = 0;

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::perror("free port");
    std::exit(2);
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A private C: drive whose configuration points the log sender at a port
// nobody listens on; must be in place before the first log line.
void PrepareEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::exit(2);
  setenv("QUOR_DRIVE_C", pattern.c_str(), 1);
  std::filesystem::path dir = std::filesystem::path(pattern) / "ProgramData" / "QUOR";
  std::filesystem::create_directories(dir);
  gDeadPort = FreePort();
  std::ofstream(dir / "QuorVR.config") << "LOG_SEND_PORT=" << gDeadPort << "\n";
}

void BM_RawZmqSend(benchmark::State& state) {
  void* socket = zmq_socket(Quor::ZmqContext::get(), ZMQ_PUSH);
  int zero = 0;
  zmq_setsockopt(socket, ZMQ_SNDTIMEO, &zero, sizeof zero);
  zmq_setsockopt(socket, ZMQ_LINGER, &zero, sizeof zero);
  zmq_connect(socket, ("tcp://127.0.0.1:" + std::to_string(gDeadPort)).c_str());
  while (zmq_send(socket, kLine.data(), kLine.size(), 0) >= 0) {
  }
  for (auto _ : state) benchmark::DoNotOptimize(zmq_send(socket, kLine.data(), kLine.size(), 0));
  zmq_close(socket);
}

void BM_SendLog(benchmark::State& state) {
  // Well past the queue's high-water mark (1000).
  for (int i = 0; i < 5000; ++i) Quor::SendLog(Quor::LogLevel::Debug, kLine);
  for (auto _ : state) Quor::SendLog(Quor::LogLevel::Debug, kLine);
}

BENCHMARK(BM_RawZmqSend)->Repetitions(9)->DisplayAggregatesOnly();
BENCHMARK(BM_SendLog)->Repetitions(9)->DisplayAggregatesOnly();

// Keeps the medians to print the ratio once both are known.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.aggregate_name == "median") medianNs_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // 0 when the goals are met.
  int summarize() const {
    auto raw = medianNs_.find("BM_RawZmqSend");
    auto log = medianNs_.find("BM_SendLog");
    if (raw == medianNs_.end() || log == medianNs_.end()) return 0;  // filtered out
    double ratio = log->second / raw->second;
    std::printf("SendLog median %.0f ns (goal <= 2000 ns); raw zmq_send median %.0f ns; ratio %.2f (goal <= 2.00)\n",
                log->second, raw->second, ratio);
    return log->second <= 2000.0 && ratio <= 2.0 ? 0 : 1;
  }

 private:
  std::map<std::string, double> medianNs_;
};

}  // namespace

int main(int argc, char** argv) {
  PrepareEnvironment();
  // The two are compared with each other: interleave their repetitions so
  // that a change of load on the machine falls on both alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.summarize();
}
