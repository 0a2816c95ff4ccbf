/*
 * Turns the text of a timeline into two series of points and draws them as one SVG string.
 * FromTrace finds its fields by plain text search, one line at a time, and keeps raw microsecond
 * stamps until the last line, because the start of the run is not known before then. FrameChartSvg
 * picks a vertical scale for each panel and hands the same geometry and scale to Axis, FrameLine
 * and Line, which is what keeps labels, marker and curve aligned.
 */
#include "bench/report/FrameChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "bench/report/TextLines.h"

namespace QuorBenchReport {
namespace {

// The number after "key": in a line of the trace (the writers put every
// event on one line, with no space after the colon).
std::optional<double> NumberField(std::string_view line, std::string_view key) {
  // The quotes and the colon belong to the search text, so "ts" is not found inside a longer key
  // such as "counts". The first match in the line wins.
  std::string needle(1, '"');
  needle.append(key).append("\":");
  const size_t at = line.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  const char* begin = line.data() + at + needle.size();
  double value = 0;
  // from_chars stops at the first character that cannot belong to the number, so 12.5 is read from
  // "ts":12.5,"pid":1 without finding the comma first. It skips no blanks, and a quoted value
  // gives nullopt.
  const auto result = std::from_chars(begin, line.data() + line.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// Matches when the name is the first member straight after an opening brace. The closing quote
// makes it a whole-name match: "new frame" does not match "new frames".
bool Named(std::string_view line, std::string_view name) {
  std::string needle = "{\"name\":\"";
  needle.append(name).append(1, '"');
  return line.find(needle) != std::string_view::npos;
}

// In SVG units, with y growing downwards: a value of zero sits at top + height and the panel's
// maximum at top.
struct Panel {
  double top, height;
};

void Axis(std::ostringstream& out, const Panel& panel, double left, double width, double maxMs, double spanMs,
          const char* title) {
  char text[256];
  // The title goes into the markup unescaped, so it must hold no < or &. It shares this buffer
  // with the rectangle, and snprintf cuts what does not fit, so a much longer title would cost the
  // rectangle its end.
  std::snprintf(text, sizeof text,
                "<text x=\"%.0f\" y=\"%.0f\" font-size=\"14\">%s</text>\n"
                "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" stroke=\"#888\"/>\n",
                left, panel.top - 6, title, left, panel.top, width, panel.height);
  out << text;
  // Five labels from the bottom edge up. With a maximum of 14 ms in the panel at 40, 220 high, i =
  // 1 is 3.5 ms at y = 205; the extra 4 lowers the text's baseline so that it sits level with that
  // height.
  for (int i = 0; i <= 4; ++i) {
    const double ms = maxMs * i / 4;
    const double y = panel.top + panel.height - panel.height * i / 4;
    std::snprintf(text, sizeof text, "<text x=\"%.0f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%.1f ms</text>\n",
                  left - 4, y + 4, ms);
    out << text;
  }
  std::snprintf(text, sizeof text,
                "<text x=\"%.0f\" y=\"%.0f\" font-size=\"11\">0 s</text>\n"
                "<text x=\"%.0f\" y=\"%.0f\" font-size=\"11\" text-anchor=\"end\">%.1f s</text>\n",
                left, panel.top + panel.height + 14, left + width, panel.top + panel.height + 14, spanMs / 1000);
  out << text;
}

void Line(std::ostringstream& out, const std::vector<FrameSeries::Point>& points, const Panel& panel, double left,
          double width, double maxMs, double spanMs, const char* colour) {
  out << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1\" points=\"";
  char point[48];
  for (const auto& p : points) {
    // A span of zero (a single event at the start) would divide zero by zero, so such points go to
    // the left edge.
    const double x = left + width * (spanMs > 0 ? p.atMs / spanMs : 0);
    // Values over the maximum are held at the top edge: with a maximum of 34, a 50 ms frame in the
    // upper panel lands on y = 40. maxMs must be above zero.
    const double y = panel.top + panel.height - panel.height * std::min(p.ms, maxMs) / maxMs;
    std::snprintf(point, sizeof point, "%.1f,%.1f ", x, y);
    out << point;
  }
  out << "\"/>\n";
}

// Needs no clamp as Line does, because the scale is at least 1.25 times frameMs. For 11.1 ms on a
// 14 ms scale the upper panel's marker is at about y = 85.4.
void FrameLine(std::ostringstream& out, const Panel& panel, double left, double width, double maxMs, double frameMs) {
  const double y = panel.top + panel.height - panel.height * frameMs / maxMs;
  char text[256];
  std::snprintf(text, sizeof text,
                "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#c00\" stroke-dasharray=\"4 3\"/>\n"
                "<text x=\"%.0f\" y=\"%.1f\" font-size=\"11\" fill=\"#c00\" text-anchor=\"end\">frame %.1f ms</text>\n",
                left, y, left + width, y, left + width - 4, y - 4, frameMs);
  out << text;
}

}  // namespace

FrameSeries FrameSeries::FromTrace(std::string_view trace) {
  FrameSeries series;
  std::optional<double> firstUs, lastIncrementUs;
  std::vector<std::pair<double, double>> latency, intervals;  // (ts us, ms)
  TextLines lines(trace);
  for (std::string_view line; lines.next(line);) {
    const auto ts = NumberField(line, "ts");
    if (!ts) continue;  // metadata, brackets
    // Taken from each stamped line, drawn or not, so time zero may belong to an event that gives
    // no point.
    if (!firstUs || *ts < *firstUs) firstUs = *ts;
    if (Named(line, "new frame")) {
      if (const auto us = NumberField(line, "latency_us")) latency.emplace_back(*ts, *us / 1000);
    } else if (Named(line, "logClientFrameIncrement")) {
      // The file holds the host's events in time order.
      if (lastIncrementUs) intervals.emplace_back(*ts, (*ts - *lastIncrementUs) / 1000);
      lastIncrementUs = *ts;
    }
  }
  // The two processes' events are each in time order but interleaved by
  // file, so the run starts at the earliest of them all.
  for (const auto& [ts, ms] : latency) series.latency.push_back({(ts - *firstUs) / 1000, ms});
  // Points exist only if some line had a stamp, so firstUs holds a value whenever these loop
  // bodies run. An interval is placed at the later of its two increments: stamps 11100 us apart
  // give 11.1 ms at the second one, and the first increment gives no point.
  for (const auto& [ts, ms] : intervals) series.intervals.push_back({(ts - *firstUs) / 1000, ms});
  return series;
}

double FrameSeries::Percentile(const std::vector<Point>& points, double percentile) {
  if (points.empty()) return 0;
  std::vector<double> values;
  for (const auto& p : points) values.push_back(p.ms);
  // Nearest rank, without interpolation: for 10 values the 99th percentile is ceil(9.9) = 10, the
  // largest, and the 50th is rank 5, the lower of the two middle values. Goal::median averages
  // those two instead.
  const size_t rank = static_cast<size_t>(std::ceil(percentile / 100.0 * static_cast<double>(values.size())));
  // Rank 0 comes from a percentile of 0 and maps to the smallest value; the upper bound keeps the
  // index inside the vector.
  const size_t index = std::min(values.size() - 1, rank == 0 ? 0 : rank - 1);
  // Puts just this one element in its sorted place, which is cheaper than a full sort. It reorders
  // the copy, so the points stay in time order for Line.
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

std::string FrameChartSvg(const FrameSeries& series, double frameMs) {
  constexpr double kWidth = 900, kLeft = 70, kPlot = kWidth - kLeft - 20;
  // The panels cover y 40 to 260 and 320 to 540. The gaps hold the titles above and the time
  // labels below, so moving a panel means checking these and the height of 580.
  const Panel latencyPanel{40, 220}, intervalPanel{320, 220};
  // One span for both series, so that the same x means the same moment in both panels.
  double spanMs = 0;
  for (const auto* points : {&series.latency, &series.intervals}) {
    for (const auto& p : *points) spanMs = std::max(spanMs, p.atMs);
  }
  // Room above the frame line, and for the slowest frames up to three
  // frames' worth (beyond that a point sits on the top edge).
  auto scale = [frameMs](const std::vector<FrameSeries::Point>& points) {
    // With an 11.1 ms frame the rounded top runs from 14 (13.9 rounded up) to 34 (33.3 rounded
    // up), however slow the worst frame was.
    double top = frameMs * 1.25;
    for (const auto& p : points) top = std::max(top, std::min(p.ms, 3 * frameMs));
    return std::ceil(top);
  };
  const double latencyMax = scale(series.latency), intervalMax = scale(series.intervals);
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"580\" "
      << "font-family=\"sans-serif\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  char title[160];
  std::snprintf(title, sizeof title, "latency from slot time stamp to composition (%zu new frames, median %.2f ms)",
                series.latency.size(), FrameSeries::Percentile(series.latency, 50));
  Axis(out, latencyPanel, kLeft, kPlot, latencyMax, spanMs, title);
  FrameLine(out, latencyPanel, kLeft, kPlot, latencyMax, frameMs);
  Line(out, series.latency, latencyPanel, kLeft, kPlot, latencyMax, spanMs, "#1f5fbf");
  std::snprintf(title, sizeof title, "interval between the host's frames (%zu, median %.2f ms, p99 %.2f ms)",
                series.intervals.size(), FrameSeries::Percentile(series.intervals, 50),
                FrameSeries::Percentile(series.intervals, 99));
  Axis(out, intervalPanel, kLeft, kPlot, intervalMax, spanMs, title);
  FrameLine(out, intervalPanel, kLeft, kPlot, intervalMax, frameMs);
  Line(out, series.intervals, intervalPanel, kLeft, kPlot, intervalMax, spanMs, "#2a8f3a");
  out << "</svg>\n";
  return out.str();
}

}  // namespace QuorBenchReport
