// The medians one benchmark run measured, by name, for the lines that set
// each against its baseline once the run is over: filled by benchmarks that
// time their own samples (record) and, for benchmarks with repetitions, by
// MedianReporter (under the benchmark's function name).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

class BenchMedians {
 public:
  using Clock = std::chrono::steady_clock;

  // A median and its baseline's, both measured in this run.
  struct Ratio {
    double value;
    double base;
    double ratio;  // value / base
  };

  // The run's medians (benchmarks run one at a time, on the main thread).
  static BenchMedians& instance();

  // The middle sample (the upper of the two middle ones of an even count);
  // samples must not be empty.
  static double Median(std::vector<double> samples);
  static double ElapsedUs(Clock::time_point start);
  static double ElapsedMs(Clock::time_point start);

  // Keeps the median of `samples` as `name` and shows it in the benchmark's
  // line as the counter `counter`; nothing for no samples (a failed run).
  void record(benchmark::State& state, const std::string& name, const std::vector<double>& samples,
              const std::string& counter);
  void set(const std::string& name, double median);

  // The line of one goal that `./quor bench` gathers into its report, printed
  // after the benchmark's own words: "goal<TAB>what<TAB>value<TAB>limit<TAB>
  // unit<TAB>met|missed", met when the value is at most the limit. `what`
  // names the figure, its baseline and the size it ran with, in words.
  static void Goal(const std::string& what, double value, double limit, const std::string& unit);
  // The same for a ratio against its baseline ("x" the unit).
  static void Goal(const std::string& what, const Ratio& ratio, double limit) { Goal(what, ratio.ratio, limit, "x"); }
  // A figure the report shows without a goal: for a program whose figures
  // have none, so that the run still shows it ran through.
  static void Figure(const std::string& what, double value, const std::string& unit);
  // Where the time of a goal's figure goes, in the program's own measured
  // words: the report shows it beside a goal that is not met.
  static void Note(const std::string& what, const std::string& text);

  std::optional<double> find(const std::string& name) const;
  // Both medians, when both were measured (a filtered run measures fewer).
  std::optional<Ratio> ratio(const std::string& name, const std::string& base) const;

 private:
  std::map<std::string, double> medians_;
};
