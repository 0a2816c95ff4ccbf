// The software Direct3D 11 device drawing one 1440x1600 RGBA8 eye, through
// the COM interfaces as the module drives them, against a memcpy of the same
// bytes measured in the same run:
// - the copy path: the module's quad with PureTexture, colour (1, 1, 1, 1) and
//   no blending, from a host texture into a shared render texture, then a
//   fence signalled and waited on (goal: at most 1.5x the memcpy);
// - the blended 1:1 path: the same quad with the module's alpha blend state
//   (SRC_ALPHA / INV_SRC_ALPHA / ADD, alpha ONE / ONE / MAX), linear filtering
//   landing on texel centres, colour (1, 1, 1, 1);
// - the compositor's overlay: the right eye of a two-eye display target (a
//   viewport on its right half), point sampling, alpha ONE / INV_SRC_ALPHA /
//   ADD, as services/compositor draws each overlay;
// - a general draw of the same size: linear filtering at a scale other than
//   1:1, a colour other than white and the module's alpha blending (goal: at
//   most 8x);
// - the copy path from an HDR host's R16G16B16A16_FLOAT eye, against a memcpy
//   of its 8-byte texels (goal: at most 3x).
// The shared render texture holds the draw's writes in its back buffer until
// the fence's flush publishes them to the other devices, as on Direct3D 11.
// The first partial write after a flush copies the published image into the
// back buffer first. The module's quad without blending replaces every
// pixel, so the two copy paths are spared that copy; the blended draws, the
// general one too, read what is there and pay it in their figures.
// QUOR_D3D11_RASTER_THREADS sets the rasteriser's threads (default: the cores,
// up to 8).
#include <benchmark/benchmark.h>
#include <d3d11_4.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <stdexcept>
#include <vector>

#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "bench/EyeDraw.h"

namespace {

using QuorBench::EyeDraw;
using QuorBench::kBytes;
using QuorBench::kHeight;
using QuorBench::kWidth;
using QuorBench::Kind;

using Clock = BenchMedians::Clock;

template <typename Body>
void Timed(benchmark::State& state, const char* name, Body body) {
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!body()) {
      state.SkipWithError("the draw failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1e3);
  }
  if (!samples.empty()) {
    BenchMedians::instance().record(state, name, samples, "median_ms");
    // The slow tail: what a frame budget has to absorb on a loaded machine.
    std::sort(samples.begin(), samples.end());
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
  }
}

void MemcpyOf(benchmark::State& state, std::size_t bytes, const char* name) {
  std::vector<std::uint8_t> from(bytes, 1);
  std::vector<std::uint8_t> to(bytes, 2);
  Timed(state, name, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    return true;
  });
}

void BM_Memcpy(benchmark::State& state) { MemcpyOf(state, kBytes, "memcpy"); }
void BM_MemcpyHalf(benchmark::State& state) { MemcpyOf(state, 2 * kBytes, "memcpy half"); }

void TimedDraw(benchmark::State& state, Kind kind, const char* name) {
  EyeDraw draw(kind);
  if (!draw.Ok()) {
    state.SkipWithError("device setup failed");
    return;
  }
  Timed(state, name, [&] { return draw.DrawAndWait(); });
}

void BM_CopyPath(benchmark::State& state) { TimedDraw(state, Kind::Copy, "copy"); }
void BM_CopyPathHalf(benchmark::State& state) { TimedDraw(state, Kind::CopyHalf, "copy half"); }
void BM_Blended1To1(benchmark::State& state) { TimedDraw(state, Kind::Blended, "blended"); }
void BM_CompositorOverlay(benchmark::State& state) { TimedDraw(state, Kind::Compositor, "compositor"); }
void BM_GeneralDraw(benchmark::State& state) { TimedDraw(state, Kind::General, "general"); }

BENCHMARK(BM_Memcpy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CopyPath)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_MemcpyHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CopyPathHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Blended1To1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CompositorOverlay)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_GeneralDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  if (!RunBenchmarks(argc, argv)) return 1;
  const auto& m = BenchMedians::instance();
  if (const auto base = m.find("memcpy")) {
    std::printf("memcpy of one %ux%u RGBA8 eye: median %.3f ms\n", kWidth, kHeight, *base);
    if (const auto r = m.ratio("copy", "memcpy")) {
      std::printf("copy path (draw + fence wait): median %.3f ms, ratio %.2f (goal <= 1.5) %s\n", r->value, r->ratio,
                  r->ratio <= 1.5 ? "OK" : "OVER");
      BenchMedians::Goal("device copy path, one " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             " eye, against a memcpy",
                         *r, 1.5);
    }
    if (const auto r = m.ratio("copy half", "memcpy half")) {
      std::printf("copy path from a R16G16B16A16_FLOAT eye: median %.3f ms, ratio %.2f to a memcpy of its %zu bytes "
                  "(goal <= 3) %s\n",
                  r->value, r->ratio, 2 * kBytes, r->ratio <= 3.0 ? "OK" : "OVER");
      BenchMedians::Goal("device copy path, one " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             " R16G16B16A16_FLOAT eye, against a memcpy of its bytes",
                         *r, 3.0);
    }
    if (const auto r = m.ratio("blended", "memcpy")) {
      std::printf("blended 1:1 (module alpha blend, linear at texel centres): median %.3f ms, ratio %.2f\n", r->value,
                  r->ratio);
    }
    if (const auto r = m.ratio("compositor", "memcpy")) {
      std::printf("compositor overlay (point, over alpha, right half of the display): median %.3f ms, ratio %.2f\n",
                  r->value, r->ratio);
    }
    if (const auto r = m.ratio("general", "memcpy")) {
      std::printf("general draw (linear, tinted, blended): median %.3f ms, ratio %.2f (goal <= 8) %s\n", r->value,
                  r->ratio, r->ratio <= 8.0 ? "OK" : "OVER");
      const std::string what = "general draw, one " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                               " eye, against a memcpy";
      BenchMedians::Goal(what, *r, 8.0);
      if (const auto blended = m.find("blended")) {
        char text[320];
        std::snprintf(text, sizeof text,
                      "%.2f ms a draw against %.2f ms for the memcpy; the same eye blended 1:1 (no scaled filter) "
                      "takes %.2f ms, so %.2f ms is the linear filter at a scale (four texels gathered and weighed a "
                      "pixel) and the tint",
                      r->value, r->base, *blended, r->value - *blended);
        BenchMedians::Note(what, text);
      }
    }
  }
  return 0;
}
