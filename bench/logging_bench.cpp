// SendLog of a 100-byte Debug line while no collector listens, against a raw
// zmq_send of the same bytes on the same kind of socket (PUSH, send time-out
// 0, connected to a port nobody listens on), measured in the same run.
// Goals: SendLog's median at most 2 us and at most 2x the raw send's.
//
// Both sockets are first filled to their high-water mark, so every measured
// send meets the steady state of a missing collector: the queue is full and
// the record is dropped at once.
#include <benchmark/benchmark.h>
#include <zmq.h>

#include <cstdio>
#include <string>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "common/logging/LogStream.h"
#include "ipc/ZmqContext.h"

namespace {

const std::string kLine(100, 'd');
int gDeadPort = 0;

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

}  // namespace

int main(int argc, char** argv) {
  // A private drive whose configuration points the log sender at a port
  // nobody listens on; in place before the first log line.
  gDeadPort = FreeLoopbackPort();
  BenchDrive drive("LOG_SEND_PORT=" + std::to_string(gDeadPort) + "\n");
  // The two are compared with each other: their repetitions interleaved.
  if (!RunBenchmarks(argc, argv, true)) return 1;
  const auto r = BenchMedians::instance().ratio("BM_SendLog", "BM_RawZmqSend");
  if (!r) return 0;  // filtered out
  std::printf("SendLog median %.0f ns (goal <= 2000 ns); raw zmq_send median %.0f ns; ratio %.2f (goal <= 2.00)\n",
              r->value, r->base, r->ratio);
  BenchMedians::Goal("SendLog of a 100-byte Debug line, no collector", r->value, 2000.0, "ns");
  BenchMedians::Goal("SendLog, against a raw zmq_send of the same bytes", *r, 2.0);
  return 0;
}
