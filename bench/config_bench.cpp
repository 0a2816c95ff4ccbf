// Reading a setting that was read before: the typed getter against a plain
// mutex-guarded search of a vector of the same size, measured in one run.
// Goal: median at most 300 ns per read.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// Prints as usual and keeps the medians for the ratio line.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// The store reads <drive>/ProgramData/QUOR/QuorVR.config: give the run a
// private drive with the file in it.
bool PrepareDrive() {
  char pattern[] = "/tmp/quor-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  setenv("QUOR_DRIVE_C", pattern, 1);
  auto dir = std::filesystem::path(pattern) / "ProgramData" / "QUOR";
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / "QuorVR.config", std::ios::binary);
  // The collector port points nowhere in particular; the run sends no logs
  // that matter.
  for (const auto& [key, value] : kPairs) out << key << "=" << value << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (!PrepareDrive()) {
    std::fprintf(stderr, "config_bench: unable to prepare a private drive\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto get = reporter.medians.find("BM_ConfigGetBool");
  auto base = reporter.medians.find("BM_BaselineMutexVectorSearch");
  if (get == reporter.medians.end() || base == reporter.medians.end()) return 0;  // filtered run
  const double ratio = get->second / base->second;
  const bool ok = get->second <= 300.0;
  std::printf("\nconfig read: median %.1f ns, baseline %.1f ns, ratio %.2fx; goal <= 300 ns: %s\n", get->second,
              base->second, ratio, ok ? "met" : "NOT MET");
  return ok ? 0 : 1;
}
