/*
 * Reduces timing samples to medians, keeps them in one map by name and prints results as
 * tab-separated lines. Benchmarks fill the map while they run; afterwards main asks ratio for a
 * pair and hands it to Goal. A name that was not stored gives an empty result, not zero, so
 * callers can skip its line.
 */
#include "bench/BenchMedians.h"

#include <algorithm>
#include <cstdio>

BenchMedians& BenchMedians::instance() {
  static BenchMedians medians;
  return medians;
}

double BenchMedians::Median(std::vector<double> samples) {
  // Only the element at size / 2 needs its sorted place: 4, 1, 3, 2 gives index 2, so 3. The
  // by-value copy keeps the caller's order intact.
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

double BenchMedians::ElapsedUs(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double BenchMedians::ElapsedMs(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BenchMedians::record(benchmark::State& state, const std::string& name, const std::vector<double>& samples,
                          const std::string& counter) {
  // Median would read past the end of an empty vector.
  if (samples.empty()) return;
  const double median = Median(samples);
  medians_[name] = median;
  state.counters[counter] = median;
}

void BenchMedians::set(const std::string& name, double median) { medians_[name] = median; }

std::optional<double> BenchMedians::find(const std::string& name) const {
  const auto it = medians_.find(name);
  if (it == medians_.end()) return std::nullopt;
  return it->second;
}

std::optional<BenchMedians::Ratio> BenchMedians::ratio(const std::string& name, const std::string& base) const {
  const auto value = find(name);
  const auto baseline = find(base);
  if (!value || !baseline) return std::nullopt;
  return Ratio{*value, *baseline, *value / *baseline};
}

void BenchMedians::Goal(const std::string& what, double value, double limit, const std::string& unit) {
  // The verdict uses the unrounded value: 1.20004 against 1.2 prints as 1.2 and still reads
  // missed.
  std::printf("goal\t%s\t%.4g\t%.4g\t%s\t%s\n", what.c_str(), value, limit, unit.c_str(),
              value <= limit ? "met" : "missed");
  std::fflush(stdout);
}

void BenchMedians::Figure(const std::string& what, double value, const std::string& unit) {
  std::printf("figure\t%s\t%.4g\t%s\n", what.c_str(), value, unit.c_str());
  std::fflush(stdout);
}

void BenchMedians::Note(const std::string& what, const std::string& text) {
  std::printf("note\t%s\t%s\n", what.c_str(), text.c_str());
  std::fflush(stdout);
}
