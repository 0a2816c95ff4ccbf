/*
 * Collects the tab-separated result lines of benchmark outputs into one entry per program and
 * goal, and renders the entries as Markdown. Each call of add takes one output, and later outputs
 * of the same program append their values to the entries already there. Medians, ranges and
 * verdicts are not stored but worked out from those values when markdown runs, so the outputs have
 * to be added first.
 */
#include "bench/report/GoalTable.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "bench/report/TextLines.h"

namespace QuorBenchReport {
namespace {

// Keeps empty fields, so n tabs give n + 1 fields and callers can check the count exactly. The
// fields are views into the line and last only as long as its text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The whole text must be the number: "12ms" and an empty field both fail. On false, out may still
// have been written, as with the 12 of "12ms".
bool ParseNumber(std::string_view text, double& out) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

// Ratios get two decimals (1.25x), values from 100 up no decimals (250.4 gives "250 us"), and
// smaller ones three significant digits (3.14159 gives "3.14 us").
std::string Figure(double value, const std::string& unit) {
  char text[64];
  if (unit == "x") std::snprintf(text, sizeof text, "%.2fx", value);
  else if (value >= 100) std::snprintf(text, sizeof text, "%.0f %s", value, unit.c_str());
  else std::snprintf(text, sizeof text, "%.3g %s", value, unit.c_str());
  return text;
}

// Takes a copy, so a goal's own values stay in run order.
std::vector<double> Sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace

// The middle value, or the mean of the two middle ones for an even count: 1 and 3 give 2. Entries
// made by GoalTable::add hold at least one value, so the 0 is for a Goal filled elsewhere.
double Goal::median() const {
  const std::vector<double> sorted = Sorted(values);
  const size_t n = sorted.size();
  if (n == 0) return 0;
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double Goal::low() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
double Goal::high() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

// A limit is an upper bound, and the order of the tests matters: a median within it counts as met
// even on a loaded machine, and load is weighed before the runs are looked at. On a quiet machine
// with limit 1.25, runs of 1.2, 1.3 and 1.4 are borderline, while 1.3, 1.4 and 1.5 are missed.
std::string Goal::verdict(const Machine& machine) const {
  if (!hasLimit) return "no goal";
  if (median() <= limit) return "met";
  if (machine.loaded()) return "over on a loaded machine";
  if (low() <= limit) return "borderline";
  return "missed";
}

// Stops at the first bad line. Values taken before it stay in the table, so after an error the
// table holds part of an output.
std::string GoalTable::add(const std::string& program, std::string_view output) {
  TextLines lines(output);
  std::vector<std::pair<std::string, std::string>> notes;
  for (std::string_view line; lines.next(line);) {
    if (line.starts_with("note\t")) {
      const std::vector<std::string_view> fields = SplitTabs(line);
      // Exactly three fields, so the text of a note cannot contain a tab.
      if (fields.size() != 3 || fields[1].empty() || fields[2].empty()) {
        return program + ": a note line that does not parse: " + std::string(line);
      }
      notes.emplace_back(fields[1], fields[2]);
      continue;
    }
    const bool isGoal = line.starts_with("goal\t");
    if (!isGoal && !line.starts_with("figure\t")) continue;
    // goal, what, value, limit, unit, met|missed; figure, what, value, unit
    const std::vector<std::string_view> fields = SplitTabs(line);
    const size_t unitField = isGoal ? 4 : 3;
    double value = 0, limit = 0;
    // The field count is tested first because the indexing after it relies on it. A goal line's
    // sixth field, met or missed, must be present but is not read: the verdict comes from the
    // median across runs.
    if (fields.size() != (isGoal ? 6u : 4u) || fields[1].empty() || fields[unitField].empty() ||
        !ParseNumber(fields[2], value) || (isGoal && !ParseNumber(fields[3], limit))) {
      return program + ": a " + (isGoal ? "goal" : "figure") + " line that does not parse: " + std::string(line);
    }
    const std::string what(fields[1]);
    const std::string_view unit = fields[unitField];
    auto goal = std::find_if(goals_.begin(), goals_.end(),
                             [&](const Goal& g) { return g.program == program && g.what == what; });
    if (goal == goals_.end()) {
      goals_.push_back(Goal{program, what, std::string(unit), limit, isGoal, {}, {}});
      goal = goals_.end() - 1;
    } else if (goal->hasLimit != isGoal || goal->limit != limit || goal->unit != unit) {
      // One median needs one limit and one unit. The limits can be compared exactly because the
      // same text parses to the same double; for a figure both are 0.
      return program + ": the goal '" + what + "' changed its limit or unit between runs";
    }
    // The table shows the number of values as the number of runs, so a program should print a goal
    // once per run.
    goal->values.push_back(value);
  }
  // A note may come before or after its goal's line.
  for (const auto& note : notes) {
    const std::string& what = note.first;
    auto goal = std::find_if(goals_.begin(), goals_.end(),
                             [&](const Goal& g) { return g.program == program && g.what == what; });
    if (goal == goals_.end()) return program + ": a note for no goal of its own: " + what;
    // Overwrites the note of an earlier run, so the last one added is shown.
    goal->note = note.second;
  }
  return "";
}

std::string GoalTable::markdown(const Machine& machine) const {
  std::ostringstream out;
  out << "| Figure | Program | Median of the runs | Range | Goal | Verdict |\n"
      << "|---|---|---|---|---|---|\n";
  for (const Goal& goal : goals_) {
    out << "| " << goal.what << " | " << goal.program << " | " << Figure(goal.median(), goal.unit) << " ("
        << goal.values.size() << (goal.values.size() == 1 ? " run" : " runs") << ") | "
        << Figure(goal.low(), goal.unit) << " .. " << Figure(goal.high(), goal.unit) << " | "
        << (goal.hasLimit ? "<= " + Figure(goal.limit, goal.unit) : std::string("none")) << " | "
        << goal.verdict(machine) << " |\n";
  }
  bool heading = false;
  for (const Goal& goal : goals_) {
    const std::string verdict = goal.verdict(machine);
    // These strings must match those verdict() returns. Borderline goals and those over on a
    // loaded machine pass this test too, so they are listed with the missed ones.
    if (verdict == "met" || verdict == "no goal") continue;
    if (!heading) {
      out << "\n## Where the time goes\n\nFor each goal not met, what its program measured of it.\n\n";
      heading = true;
    }
    out << "- **" << goal.what << "** (" << verdict << "): "
        << (goal.note.empty() ? std::string("its program says nothing of where the time goes.") : goal.note) << "\n";
  }
  return out.str();
}

}  // namespace QuorBenchReport
