// The driver every benchmark program's main calls: Google Benchmark over the
// command line, with the medians of repeated benchmarks kept for the ratio
// lines (BenchMedians).
#pragma once

// Runs the benchmarks the command line selects, shown as Google Benchmark
// shows them (--benchmark_format and the other flags apply). `interleave`:
// the repetitions of all of them are interleaved, so that a change of load
// on the machine falls on a benchmark and its baseline alike. Returns false,
// having said why, for an argument it does not know.
bool RunBenchmarks(int argc, char** argv, bool interleave = false);

// A TCP port on 127.0.0.1 that nothing listens on just now (the system's
// choice); exits with 2 when there is none.
int FreeLoopbackPort();
