// The goals of a benchmark run, gathered from the goal lines the benchmark
// programs print (BenchMedians::Goal), over repeated runs: each goal's median
// across the runs set against its limit, with what the machine was doing.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace QuorBenchReport {

struct Machine {
  int cores = 0;            // online
  double loadAtStart = 0;   // one-minute load average when the run began
  std::string pinnedCpus;   // the cores the programs ran on ("" unpinned)
  int pinnedCount = 0;
  double peakLoad = 0;      // the highest one-minute load when a program started
  // Busy enough that a missed goal says more about the others' work than
  // about this code: the runnable load, at the start or when any program
  // started, exceeds the cores the run left free to the rest of the machine.
  bool loaded() const { return cores > 0 && std::max(loadAtStart, peakLoad) > cores - pinnedCount; }
};

struct Goal {
  std::string program;      // the benchmark program that printed it
  std::string what;
  std::string unit;         // "x" for a ratio to its baseline
  double limit = 0;
  bool hasLimit = true;     // false for a figure a program reports without a goal
  std::vector<double> values;  // one per run, in run order
  std::string note;         // where its time goes, as the program last said

  double median() const;
  double low() const;
  double high() const;
  // "met", "missed", "borderline" (some runs met it, the median did not),
  // "over on a loaded machine" (not judged) or "no goal".
  std::string verdict(const Machine& machine) const;
};

class GoalTable {
 public:
  // Reads one program's output of one run: its goal lines and its figure
  // lines (a figure reported without a goal: "figure", what, value, unit)
  // and its notes ("note", what, text: where a goal's time goes); other lines are its human words and are skipped. A line of either kind
  // that does not parse is an error (returned, naming the line); "" otherwise.
  std::string add(const std::string& program, std::string_view output);

  const std::vector<Goal>& goals() const { return goals_; }
  // A Markdown table: figure, median of the runs (and their range), goal,
  // verdict; then, for each goal not met, where its time goes (its note).
  std::string markdown(const Machine& machine) const;

 private:
  std::vector<Goal> goals_;  // in the order first seen
};

}  // namespace QuorBenchReport
