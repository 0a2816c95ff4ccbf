// quor-bench-report: writes the report of a `./quor bench` run from the
// outputs of its benchmark programs and, when given, the timeline of a demo
// run.
//
//   quor-bench-report --out REPORT.md --cores N --load L [--cpus LIST --pinned N]
//                     [--peak-load L] [--runs N] [--trace TRACE.json --chart CHART.svg]
//                     [--failed "PROGRAM ..."] PROGRAM=OUTPUT ...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/report/FrameChart.h"
#include "bench/report/GoalTable.h"

namespace {

using namespace QuorBenchReport;

// Reads in binary mode, so the bytes arrive unchanged. False means the file could not be opened,
// and text is then left alone; an empty file succeeds with an empty text.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Flushing before the test brings out errors that buffering would otherwise hide until the stream
// closes. A failed open leaves the stream in a failed state, so the same test covers it.
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// Returns the exit status, so that main can report and leave in one statement. An option without
// its value exits with 2 instead.
int Fail(const std::string& text) {
  std::fprintf(stderr, "quor-bench-report: %s\n", text.c_str());
  return 1;
}

}  // namespace

// Benchmark outputs are read while the arguments are parsed, so their order sets the order of the
// table's rows and of the values within a goal. The report is built in memory and written last, so
// an earlier failure leaves an existing report untouched.
int main(int argc, char** argv) {
  std::string out, trace, chart, failed;
  int runs = 0;
  Machine machine;
  GoalTable table;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i past the value, so the loop does not take it for an argument of its own. The next
    // argument is accepted whatever it looks like, even if it begins with two dashes.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quor-bench-report: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    // The numeric options below go through atoi and atof, which give 0 for text that is no number.
    // Zero cores makes loaded() false, and a zero peak load or run count leaves its phrase out of
    // the report.
    if (arg == "--out") out = value();
    else if (arg == "--trace") trace = value();
    else if (arg == "--chart") chart = value();
    else if (arg == "--failed") failed = value();
    else if (arg == "--cores") machine.cores = std::atoi(value().c_str());
    else if (arg == "--load") machine.loadAtStart = std::atof(value().c_str());
    else if (arg == "--cpus") machine.pinnedCpus = value();
    else if (arg == "--pinned") machine.pinnedCount = std::atoi(value().c_str());
    else if (arg == "--peak-load") machine.peakLoad = std::atof(value().c_str());
    else if (arg == "--runs") runs = std::atoi(value().c_str());
    else if (arg.starts_with("--")) return Fail("unknown option " + arg);
    else {
      // Splits at the first equals sign, so a path may contain one but a program name may not:
      // "wire=out/a=1.txt" is program "wire" and path "out/a=1.txt".
      const size_t equals = arg.find('=');
      if (equals == std::string::npos) return Fail("expected PROGRAM=OUTPUT, got " + arg);
      std::string text;
      if (!ReadFile(arg.substr(equals + 1), text)) return Fail("cannot read " + arg.substr(equals + 1));
      // Naming the same program again with another output is how repeated runs reach the table.
      if (std::string error = table.add(arg.substr(0, equals), text); !error.empty()) return Fail(error);
    }
  }
  // Checked after the loop because options may come in any order.
  if (out.empty()) return Fail("--out REPORT.md is needed");

  std::ostringstream report;
  report << "# Benchmark report\n\n";
  // Reused for the formatted pieces, which are mostly numbers. Text of open length, such as the
  // core list and the failed programs, goes straight to the stream, where it cannot be cut.
  char line[512];
  std::snprintf(line, sizeof line, "Machine: %d cores online, one-minute load %.1f when the run began", machine.cores,
                machine.loadAtStart);
  report << line;
  if (machine.peakLoad > 0) {
    std::snprintf(line, sizeof line, ", at most %.1f when a program started", machine.peakLoad);
    report << line;
  }
  // These optional phrases continue the sentence begun with "Machine:", whose full stop comes with
  // the text after them.
  if (!machine.pinnedCpus.empty()) report << "; the benchmarks ran pinned to cores " << machine.pinnedCpus;
  if (runs > 0) report << "; each program ran " << runs << (runs == 1 ? " time" : " times");
  report << ". Every figure is a median measured against its baseline in the same run; the table gives the "
            "median of the runs and their range.\n\n";
  // The same test that verdict() makes, so this paragraph and the table agree. With 8 cores, 2 of
  // them pinned, a load of 6.5 exceeds the remaining 6 and counts as loaded.
  if (machine.loaded()) {
    report << "**The machine was loaded** (more runnable work than the cores the benchmarks left to it): a figure "
              "over its goal is reported as \"over on a loaded machine\", not as missed; run again on a quiet "
              "machine to judge it.\n\n";
  }
  report << table.markdown(machine) << "\n";
  if (!failed.empty()) report << "**Benchmark programs that failed to run:** " << failed << "\n\n";

  if (!trace.empty()) {
    std::string text;
    // An unreadable timeline costs just the chart section, and the exit status stays 0, whereas an
    // unreadable benchmark output ends the program.
    if (!ReadFile(trace, text)) {
      report << "No frame chart: the demo's timeline " << trace << " could not be read.\n";
    } else {
      const FrameSeries series = FrameSeries::FromTrace(text);
      // About 11.11 ms, used both for the marker in the chart and for the sentence below it.
      constexpr double kFrameMs = 1000.0 / 90.0;
      // Without a chart path the trace is still summed up in words. With one, the chart is written
      // before the report that links to it.
      if (!chart.empty() && !WriteFile(chart, FrameChartSvg(series, kFrameMs))) return Fail("cannot write " + chart);
      report << "## Frames of a demo run\n\n";
      if (!chart.empty()) {
        // The link keeps the bare file name, "chart.svg" for "out/chart.svg", so the picture shows
        // when chart and report lie in the same folder.
        const size_t slash = chart.find_last_of('/');
        report << "![frame latency and intervals](" << (slash == std::string::npos ? chart : chart.substr(slash + 1))
               << ")\n\n";
      }
      // A series without points prints as a count of 0 with figures of 0.00 ms, since Percentile
      // returns 0 for it.
      std::snprintf(line, sizeof line,
                    "%zu new frames shown: latency from slot time stamp to composition median %.2f ms, p99 %.2f ms; "
                    "%zu intervals between the host's frames: median %.2f ms, p99 %.2f ms (the display's frame is "
                    "%.2f ms).\n",
                    series.latency.size(), FrameSeries::Percentile(series.latency, 50),
                    FrameSeries::Percentile(series.latency, 99), series.intervals.size(),
                    FrameSeries::Percentile(series.intervals, 50), FrameSeries::Percentile(series.intervals, 99),
                    kFrameMs);
      report << line;
    }
  }
  if (!WriteFile(out, report.str())) return Fail("cannot write " + out);
  return 0;
}
