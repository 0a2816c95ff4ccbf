// Reading a setting that was read before: the typed getter against a plain
// mutex-guarded search of a vector of the same size, measured in one run.
// Goal: median at most 300 ns per read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "common/config/Config.h"

namespace {

// A realistic file: the module's keys, the one read being the last one.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"LOG_SEND_HOST", "127.0.0.1"},
    {"LOG_SEND_PORT", "5395"},
    {"LOG_WRITE_TO_STDOUT", "false"},
    {"COMPOSITOR_CLIENT_PORT", "8307"},
    {"AUTOSTART_SERVICE", "true"},
    {"RUNTIME_SERVICE_NAME", "QuorRuntime"},
    {"RUNTIME_IPC_PORT", "5394"},
    {"POSITION_TRACKING_CAMERA_HORIZ_OFFSET", "0.0"},
    {"POSITION_TRACKING_CAMERA_FLOOR_OFFSET", "1.0"},
    {"POSITION_TRACKING_CAMERA_DEPTH_OFFSET", "0.0"},
    {"OPENGL_ENABLE_DEBUG_OUTPUT", "false"},
    {"ALLOW_TRACE_LOGGING", "false"},
    {"SYNC_SIGNAL_IS_PULSE", "false"},
    {"COMPOSITOR_CLIENT_SYNC_SUBMIT", "true"},
};
const std::string kKey = "COMPOSITOR_CLIENT_SYNC_SUBMIT";

void BM_ConfigGetBool(benchmark::State& state) {
  auto fallback = [] { return true; };
  std::function<bool()> def = fallback;
  Quor::GetConfigBool(kKey, def);  // the first read after the load
  for (auto _ : state) benchmark::DoNotOptimize(Quor::GetConfigBool(kKey, def));
}

// What a read must at least cost: a lock and a linear search over the same
// pairs, and the same text-to-bool conversion.
void BM_BaselineMutexVectorSearch(benchmark::State& state) {
  static std::mutex mutex;
  static const std::vector<std::pair<std::string, std::string>> pairs = kPairs;
  for (auto _ : state) {
    bool value = true;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == kKey; });
      if (it != pairs.end()) value = it->second == "true";
    }
    benchmark::DoNotOptimize(value);
  }
}

BENCHMARK(BM_ConfigGetBool)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineMutexVectorSearch)->Repetitions(15)->ReportAggregatesOnly(true);

// The store reads <drive>/ProgramData/QUOR/QuorVR.config. The collector
// port points nowhere in particular; the run sends no logs that matter.
std::string ConfigText() {
  std::string text;
  for (const auto& [key, value] : kPairs) text += key + "=" + value + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  BenchDrive drive(ConfigText());
  if (!RunBenchmarks(argc, argv)) return 1;
  const auto r = BenchMedians::instance().ratio("BM_ConfigGetBool", "BM_BaselineMutexVectorSearch");
  if (!r) return 0;  // filtered run
  const bool ok = r->value <= 300.0;
  std::printf("\nconfig read: median %.1f ns, baseline %.1f ns, ratio %.2fx; goal <= 300 ns: %s\n", r->value, r->base,
              r->ratio, ok ? "met" : "NOT MET");
  BenchMedians::Goal("configuration getter for a key already read", r->value, 300.0, "ns");
  return 0;
}
