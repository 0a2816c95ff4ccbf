/*
 * Checks two parts of the benchmark report: the table that gathers goal, figure and note lines
 * from program output, and the chart built from a frame trace. Table tests feed tab-separated text
 * to `add`, where an empty return means accepted and other text is the error, then read back
 * goals, verdicts and markdown. Chart tests parse one fixed trace into latency and interval
 * series, then look for marks in the SVG drawn from them.
 */
#include <gtest/gtest.h>

#include <string>

#include "bench/report/FrameChart.h"
#include "bench/report/GoalTable.h"

namespace {

using QuorBenchReport::FrameSeries;
using QuorBenchReport::GoalTable;
using QuorBenchReport::Machine;

// Three runs of one program: its human words around the goal lines.
GoalTable ThreeRuns(double a, double b, double c) {
  GoalTable table;
  for (double value : {a, b, c}) {
    // The words around the goal line must be skipped without an error, even the one that mentions
    // a goal. The line's own last field stays "met" for every value, so a verdict of "missed"
    // later can only come from the table's own arithmetic.
    const std::string out = "BM_Something  1.2 ms\nrequester round trip: ratio 1.2 (goal <= 1.25)\ngoal\trequester\t" +
                            std::to_string(value) + "\t1.25\tx\tmet\nother words\n";
    EXPECT_EQ(table.add("requester_bench", out), "");
  }
  return table;
}

TEST(GoalTable, TakesTheMedianOfTheRunsAndJudgesItAgainstTheLimit) {
  const Machine quiet{15, 2.0, "11-14", 4};
  const Machine busy{15, 30.0, "11-14", 4};
  // Same first load figure as the quiet machine; only the last field differs, so a high value in
  // either place is enough to excuse a miss.
  const Machine busyLater{15, 2.0, "11-14", 4, 25.0};  // the others started after the run
  struct Case {
    double a, b, c;
    const Machine& machine;
    const char* verdict;
  } cases[] = {
      {1.20, 1.30, 1.10, quiet, "met"},         // median 1.20: one slow run does not miss it
      {1.26, 1.30, 1.10, quiet, "borderline"},  // median over, one run under
      {1.26, 1.30, 1.40, quiet, "missed"},
      {1.26, 1.30, 1.40, busy, "over on a loaded machine"},
      {1.26, 1.30, 1.40, busyLater, "over on a loaded machine"},
      {1.00, 1.10, 1.20, busy, "met"},  // load never turns a met goal into anything else
  };
  for (const Case& c : cases) {
    const GoalTable table = ThreeRuns(c.a, c.b, c.c);
    // Three outputs from one program with one goal name fold into a single goal holding three
    // values. This must stop the test on failure, as the next line indexes the list.
    ASSERT_EQ(table.goals().size(), 1u);
    const auto& goal = table.goals()[0];
    EXPECT_EQ(goal.values.size(), 3u);
    EXPECT_EQ(goal.verdict(c.machine), c.verdict) << c.a << " " << c.b << " " << c.c;
  }
  const GoalTable table = ThreeRuns(1.26, 1.30, 1.10);
  EXPECT_DOUBLE_EQ(table.goals()[0].median(), 1.26);
  const std::string markdown = table.markdown(quiet);
  // The range is lowest to highest, not first to last: the runs came in as 1.26, 1.30, 1.10.
  EXPECT_NE(markdown.find("| requester | requester_bench | 1.26x (3 runs) | 1.10x .. 1.30x | <= 1.25x | borderline |"),
            std::string::npos)
      << markdown;
}

TEST(GoalTable, KeepsGoalsApartByProgramAndRefusesBrokenOrChangedLines) {
  GoalTable table;
  EXPECT_EQ(table.add("a_bench", "goal\tcopy\t1.4\t1.5\tx\tmet\ngoal\twake\t40\t50\tus\tmet\n"), "");
  EXPECT_EQ(table.add("b_bench", "goal\tcopy\t0.9\t1.1\tx\tmet\n"), "");
  // Two goals from a_bench and one from b_bench: "copy" appears in both and counts twice, as the
  // program is part of a goal's identity.
  EXPECT_EQ(table.goals().size(), 3u);
  // In turn: a value that is no number, a line cut off after the limit, and an empty name.
  for (const char* broken : {"goal\tcopy\tfast\t1.5\tx\tmet\n", "goal\tcopy\t1.4\t1.5\n", "goal\t\t1.4\t1.5\tx\tmet\n"}) {
    // A new table per line, so that no goal kept from an earlier line can affect the answer.
    GoalTable fresh;
    EXPECT_NE(fresh.add("a_bench", broken).find("a_bench: a goal line that does not parse"), std::string::npos)
        << broken;
  }
  // "copy" of a_bench was stored with limit 1.5, so 2.0 conflicts with it.
  EXPECT_NE(table.add("a_bench", "goal\tcopy\t1.4\t2.0\tx\tmet\n").find("changed its limit"), std::string::npos);
  // A figure without a goal: listed, never judged; a broken one is refused too.
  const Machine quiet{15, 2.0, "11-14", 4};
  EXPECT_EQ(table.add("gl_bench", "figure\tinterop\t5.47\tx\n"), "");
  EXPECT_EQ(table.goals().back().verdict(quiet), "no goal");
  EXPECT_NE(table.markdown(quiet).find("| interop | gl_bench | 5.47x (1 run) | 5.47x .. 5.47x | none | no goal |"),
            std::string::npos)
      << table.markdown(quiet);
  EXPECT_NE(table.add("gl_bench", "figure\tinterop\t5.47\n").find("gl_bench: a figure line that does not parse"),
            std::string::npos);
  // Having no limit counts as a limit too: "interop" was stored as a plain figure, so a later goal
  // line for it is refused.
  EXPECT_NE(table.add("gl_bench", "goal\tinterop\t5.47\t6\tx\tmet\n").find("changed its limit"), std::string::npos);
}

TEST(GoalTable, SaysWhereTheTimeGoesOnlyForGoalsNotMet) {
  const Machine quiet{15, 2.0, "11-14", 4};
  GoalTable table;
  // A note before its goal's line, and one after.
  EXPECT_EQ(table.add("d_bench", "note\tcopy\tthe back buffer's copy: 2 ms of 3\ngoal\tcopy\t2.3\t1.5\tx\tmissed\n"
                                 "goal\tdraw\t7\t8\tx\tmet\nnote\tdraw\tthe gather\ngoal\twake\t60\t50\tus\tmissed\n"),
            "");
  const std::string markdown = table.markdown(quiet);
  EXPECT_NE(markdown.find("## Where the time goes"), std::string::npos) << markdown;
  // The note came before its goal in the output, so a note cannot be refused until the lines after
  // it have been read.
  EXPECT_NE(markdown.find("- **copy** (missed): the back buffer's copy: 2 ms of 3\n"), std::string::npos) << markdown;
  EXPECT_EQ(markdown.find("the gather"), std::string::npos) << "a met goal needs no note";
  EXPECT_NE(markdown.find("- **wake** (missed): its program says nothing"), std::string::npos) << markdown;
  EXPECT_EQ(GoalTable().markdown(quiet).find("Where the time goes"), std::string::npos);

  EXPECT_NE(table.add("d_bench", "note\tnothing\ttext\n").find("d_bench: a note for no goal of its own: nothing"),
            std::string::npos);
  EXPECT_NE(table.add("d_bench", "note\tcopy\n").find("a note line that does not parse"), std::string::npos);
}

// The lines as the two writers put them, with the host's and the compositor's
// events interleaved by file, not by time.
constexpr const char* kTrace = R"([
{"name":"process_name","ph":"M","pid":10,"tid":10,"args":{"name":"quor-host"}},
{"name":"logClientFrameIncrement","cat":"quor","ph":"i","s":"t","ts":1000.000,"pid":10,"tid":11,"args":{"a":0,"b":0}},
{"name":"logClientFrameIncrement","cat":"quor","ph":"i","s":"t","ts":12100.500,"pid":10,"tid":11,"args":{"a":0,"b":0}},
{"name":"logClientFrameIncrement","cat":"quor","ph":"i","s":"t","ts":25100.500,"pid":10,"tid":11,"args":{"a":0,"b":0}},
{"name":"process_name","ph":"M","pid":20,"tid":20,"args":{"name":"quor-compositor"}},
{"name":"refresh","cat":"quor","ph":"B","ts":500.000,"pid":20,"tid":20,"args":{"refresh":1,"layers":1}},
{"name":"new frame","cat":"quor","ph":"i","s":"t","ts":8000.000,"pid":20,"tid":20,"args":{"frame":1,"latency_us":7000}},
{"name":"repeated frame","cat":"quor","ph":"i","s":"t","ts":9000.000,"pid":20,"tid":20,"args":{"frame":1,"latency_us":8000}},
{"name":"new frame","cat":"quor","ph":"i","s":"t","ts":19000.000,"pid":20,"tid":20,"args":{"frame":3,"latency_us":40000}}
]
)";

TEST(FrameChart, ReadsLatencyAndIntervalsOnTheRunsClockAndDrawsBoth) {
  const FrameSeries series = FrameSeries::FromTrace(kTrace);
  ASSERT_EQ(series.latency.size(), 2u);  // repeated frames are no new latency
  // (8000 - 500) / 1000 = 7.5. Counting from the first event in the file, at 1000, would give 7.0.
  EXPECT_DOUBLE_EQ(series.latency[0].atMs, 7.5);  // from the earliest event, the compositor's
  EXPECT_DOUBLE_EQ(series.latency[0].ms, 7.0);
  EXPECT_DOUBLE_EQ(series.latency[1].ms, 40.0);
  ASSERT_EQ(series.intervals.size(), 2u);
  // 12100.5 - 1000 = 11100.5 microseconds between the first two client frames; three such events
  // make two intervals.
  EXPECT_DOUBLE_EQ(series.intervals[0].ms, 11.1005);
  EXPECT_DOUBLE_EQ(series.intervals[1].ms, 13.0);
  // With two values the 50th percentile is the lower one, not their mean of about 12.05.
  EXPECT_DOUBLE_EQ(FrameSeries::Percentile(series.intervals, 50), 11.1005);

  // The second argument is the frame period in milliseconds, about 11.1, so three frames are about
  // 33.3 ms and the 40 ms latency lies beyond the panel.
  const std::string svg = QuorBenchReport::FrameChartSvg(series, 1000.0 / 90);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // One line per panel with a point per figure; the 40 ms frame is drawn at
  // the top of its panel (three frames), not off the chart.
  size_t polylines = 0;
  for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) ++polylines;
  EXPECT_EQ(polylines, 2u);
  EXPECT_NE(svg.find("2 new frames, median 7.00 ms"), std::string::npos) << svg;
  // The match includes the closing quote, so it is the last point of a line that sits at the top.
  // The 40.0 is a drawing coordinate and only happens to equal the latency.
  EXPECT_NE(svg.find(",40.0 \"/>"), std::string::npos) << svg;  // y of the panel's top edge

  const FrameSeries empty = FrameSeries::FromTrace("[\n]\n");
  EXPECT_TRUE(empty.latency.empty() && empty.intervals.empty());
  // A trace without events must still give a complete SVG, though there is no median or last point
  // to draw.
  EXPECT_NE(QuorBenchReport::FrameChartSvg(empty, 11.1).find("</svg>"), std::string::npos);
}

}  // namespace
