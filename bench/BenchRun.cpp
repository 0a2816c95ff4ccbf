/*
 * Runs Google Benchmark with a reporter that hands everything on to the display reporter. On the
 * way it copies median aggregates into BenchMedians, where main finds them after the run. The port
 * helper stands apart: it binds a socket, reads the number and closes it.
 */
#include "bench/BenchRun.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMedians.h"

namespace {

// Shows the runs through the reporter the flags choose and keeps the median
// aggregate of each repeated benchmark under its function name.
class MedianReporter : public benchmark::BenchmarkReporter {
 public:
  // The display reporter follows the parsed flags, so this object must be made after
  // benchmark::Initialize.
  MedianReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      // Plain runs have an empty aggregate name and are passed over. The time is in the
      // benchmark's own unit, and the function name leaves out arguments, so of several argument
      // sets the last one stays.
      if (run.aggregate_name == "median") BenchMedians::instance().set(run.run_name.function_name, run.GetAdjustedRealTime());
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
};

}  // namespace

bool RunBenchmarks(int argc, char** argv, bool interleave) {
  std::vector<char*> args(argv, argv + argc);
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  // First, so that the command line can still turn it off.
  if (interleave) args.insert(args.begin() + 1, interleaving);
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  // Initialize has removed the flags it knows, so what is left after the program name is unknown.
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return false;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  // Port 0 from the zeroed address lets the system choose; getsockname then writes the chosen port
  // into addr.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    std::perror("no free port on 127.0.0.1");
    std::exit(2);
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}
