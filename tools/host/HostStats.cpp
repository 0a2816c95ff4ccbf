/*
 * Turns the counters and timing samples of a run into printable lines, and reads the process's
 * resident memory from Linux's /proc. Raw samples are reduced to a median, a 99th percentile or a
 * maximum only when the summary is built. The memory reading has to be stored in the record before
 * the summary is asked for; until then its total of -1 keeps the memory lines out.
 */
#include "tools/host/HostStats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace QuorHost {

namespace {
// Scales p (0 to 1) to the last index and rounds to the nearest sample, without interpolating.
// With 10 samples, p = 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth smallest, and p = 0.99 gives 9.41,
// so index 9, the largest. The vector is taken by value because nth_element reorders it; an empty
// one must leave early, as size() - 1 would wrap.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  size_t index = static_cast<size_t>(p * (values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + index, values.end());
  return values[index];
}
}  // namespace

std::string HostStats::summary() const {
  // Shared by all the lines in turn, so each is appended to `out` before the next is formatted;
  // snprintf would cut a longer line at 255 characters and lose its newline.
  char line[256];
  std::string out;
  std::snprintf(line, sizeof line, "quor-host: frames %llu in %.2f s (%.1f per second)\n",
                static_cast<unsigned long long>(frames), seconds, seconds > 0 ? frames / seconds : 0.0);
  out += line;
  double max = waitMs.empty() ? 0 : *std::max_element(waitMs.begin(), waitMs.end());
  std::snprintf(line, sizeof line, "quor-host: wait for render pose: median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
                Percentile(waitMs, 0.5), Percentile(waitMs, 0.99), max);
  out += line;
  std::snprintf(line, sizeof line, "quor-host: per frame: drawing the eyes median %.2f ms, submit callbacks median %.2f ms\n",
                Percentile(drawMs, 0.5), Percentile(submitMs, 0.5));
  out += line;
  std::snprintf(line, sizeof line,
                "quor-host: submits %llu, failed waits %llu, not submitted without a pose %llu, frames not ready %llu, "
                "layer requests failed %llu\n",
                static_cast<unsigned long long>(submits), static_cast<unsigned long long>(failedWaits),
                static_cast<unsigned long long>(unposedFrames),
                static_cast<unsigned long long>(notReadyFrames), static_cast<unsigned long long>(layerRequestsFailed));
  out += line;
  if (memory.totalKiB >= 0) {
    std::snprintf(line, sizeof line,
                  "quor-host: resident memory %.1f MiB: private %.1f MiB (of it the host's eye images %.1f MiB), "
                  "code and files %.1f MiB, shared memory %.1f MiB\n",
                  memory.totalKiB / 1024.0, memory.anonymousKiB / 1024.0, eyeBufferBytes / 1048576.0,
                  memory.fileKiB / 1024.0, memory.sharedKiB / 1024.0);
    out += line;
    // What the plug-in (and this host's own code) keeps beyond the textures
    // it shares and the host's eye images.
    std::snprintf(line, sizeof line,
                  "quor-host: resident memory beyond the shared memory and the host's eye images: %.1f MiB\n",
                  (memory.totalKiB - memory.sharedKiB) / 1024.0 - eyeBufferBytes / 1048576.0);
    out += line;
  }
  return out;
}

ResidentMemory ReadResidentMemory() {
  ResidentMemory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  // A line such as "VmRSS:   2048 kB" splits into the key with its colon and the number; the unit
  // is left unread. If the file cannot be opened the loop never runs and the fields keep their -1.
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    fields >> key >> value;
    if (key == "VmRSS:") memory.totalKiB = value;
    if (key == "RssAnon:") memory.anonymousKiB = value;
    if (key == "RssFile:") memory.fileKiB = value;
    if (key == "RssShmem:") memory.sharedKiB = value;
  }
  return memory;
}

}  // namespace QuorHost
