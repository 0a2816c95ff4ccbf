// The chart of a demo run's frames, from its timeline (the demo's
// trace.json): the compositor's latency from slot time stamp to composition
// of each new frame, and the intervals between the host's frames, over the
// run, as one SVG drawn here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace QuorBenchReport {

struct FrameSeries {
  // Milliseconds since the run's first event, and the figure in ms.
  struct Point {
    double atMs;
    double ms;
  };
  std::vector<Point> latency;    // per new frame the compositor showed
  std::vector<Point> intervals;  // between the host's frame increments

  // Reads the trace-event lines the tracing library and the compositor write
  // (one event a line); other lines are skipped.
  static FrameSeries FromTrace(std::string_view trace);

  // Percentile (0..100) of the figures; 0 without points.
  static double Percentile(const std::vector<Point>& points, double percentile);
};

// Two panels, latency above and intervals below, each with the 11.1 ms frame
// of a 90 Hz display marked.
std::string FrameChartSvg(const FrameSeries& series, double frameMs);

}  // namespace QuorBenchReport
