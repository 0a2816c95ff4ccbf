// A sync signal set in this process waking a waiter blocked in another
// process, against the same wake-up through the bare named event (Win32 calls
// only, no SyncSignal) measured in the same run. Goal: median at most 50 us.
//
// The latency is the waiter's wake-up time minus the signaller's time just
// before signalling, both on the system-wide monotonic clock. The child
// publishes its wake-up time and status in a small shared record, then sets an
// acknowledgement event; the signaller only signals once the child has said it
// is about to wait, and then gives it a moment to block, because a SyncSignal
// deliberately drops a signal that arrives before its wait.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "common/platform/Text.h"
#include "ipc/SharedMemoryRegion.h"
#include "ipc/SyncSignal.h"

extern char** environ;

namespace {

using Clock = BenchMedians::Clock;

struct Record {
  std::atomic<int> aboutToWait;
  std::atomic<int> stop;
  std::atomic<int64_t> wokeNs;
  std::atomic<int> status;  // 1 signalled, anything else a failure
};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::string BaseName(const char* kind) { return "quor-bench-" + std::to_string(getpid()) + "-" + kind; }

HANDLE RawEvent(const std::string& fullName, bool create) {
  const Quor::WString wide = Quor::Utf8ToWide(fullName);
  return create ? CreateEventW(nullptr, FALSE, FALSE, wide.c_str()) : OpenEventW(EVENT_ALL_ACCESS, FALSE, wide.c_str());
}

// The waiting side, run in the child process.
int RunChild(const std::string& kind, const std::string& base) {
  auto region = Quor::OpenSharedMemory("Global\\" + base + "-record", sizeof(Record), false);
  auto* record = reinterpret_cast<Record*>(region->view().data());
  HANDLE ack = RawEvent("Global\\" + base + "-ack", false);
  const std::string wakeName = "Global\\" + base + "-wake";
  Quor::SyncSignal signal;
  HANDLE raw = nullptr;
  if (kind == "signal") {
    signal = Quor::OpenSyncSignal(wakeName);
  } else {
    raw = RawEvent(wakeName, false);
  }
  if (!ack || (!signal.isValid() && !raw)) return 2;
  while (!record->stop.load()) {
    record->aboutToWait.store(1);
    int status;
    if (raw) {
      status = WaitForSingleObject(raw, 200) == WAIT_OBJECT_0 ? 1 : 3;
    } else {
      status = static_cast<int>(signal.wait(200));
    }
    record->wokeNs.store(NowNs());
    record->aboutToWait.store(0);
    record->status.store(status);
    SetEvent(ack);
  }
  return 0;
}

void WakeAcrossProcesses(benchmark::State& state, const std::string& kind) {
  const std::string base = BaseName(kind.c_str());
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                      ("Global\\" + base + "-record").c_str());
  auto region = Quor::OpenSharedMemory("Global\\" + base + "-record", sizeof(Record), false);
  auto* record = reinterpret_cast<Record*>(region->view().data());
  HANDLE ack = RawEvent("Global\\" + base + "-ack", true);
  Quor::SyncSignal signal;
  HANDLE raw = nullptr;
  if (kind == "signal") {
    signal = Quor::CreateSyncSignal(base + "-wake");
  } else {
    raw = RawEvent("Global\\" + base + "-wake", true);
  }

  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string childArg = "--child=" + kind + ":" + base;
  char* argv[] = {self.data(), childArg.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
    state.SkipWithError("cannot start the waiting process");
    return;
  }

  std::vector<double> samples;
  for (auto _ : state) {
    for (;;) {
      while (!record->aboutToWait.load()) std::this_thread::yield();
      // Long enough for the child to get from the flag into its blocking wait.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      const int64_t start = NowNs();
      if (raw) {
        SetEvent(raw);
      } else {
        signal.signal();
      }
      if (WaitForSingleObject(ack, 2000) != WAIT_OBJECT_0) {
        state.SkipWithError("the waiting process did not answer");
        break;
      }
      if (record->status.load() != 1) continue;  // woke without our signal: measure again
      const double us = static_cast<double>(record->wokeNs.load() - start) / 1000.0;
      state.SetIterationTime(us / 1e6);
      samples.push_back(us);
      break;
    }
    if (state.error_occurred()) break;
  }

  record->stop.store(1);
  int status = 0;
  waitpid(child, &status, 0);
  if (raw) CloseHandle(raw);
  CloseHandle(ack);
  region.reset();
  CloseHandle(mapping);

  BenchMedians::instance().record(state, kind, samples, "median_us");
}

void BM_RawEventWake(benchmark::State& state) { WakeAcrossProcesses(state, "raw"); }
void BM_SyncSignalWake(benchmark::State& state) { WakeAcrossProcesses(state, "signal"); }

BENCHMARK(BM_RawEventWake)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_SyncSignalWake)->UseManualTime()->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--child=", 8) == 0) {
    const std::string childSpec = argv[1] + 8;
    const size_t colon = childSpec.find(':');
    try {
      return RunChild(childSpec.substr(0, colon), childSpec.substr(colon + 1));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "waiting process: %s\n", e.what());
      return 2;
    }
  }
  BenchDrive drive;
  if (!RunBenchmarks(argc, argv)) return 1;
  if (const auto r = BenchMedians::instance().ratio("signal", "raw")) {
    std::printf("sync signal wake-up across processes: median %.1f us (goal <= 50) %s; bare event %.1f us, ratio %.2f\n",
                r->value, r->value <= 50.0 ? "OK" : "OVER", r->base, r->ratio);
    BenchMedians::Goal("sync signal waking a waiter in another process", r->value, 50.0, "us");
  }
  return 0;
}
