// quor-compositor: the compositor service stand-in.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "services/common/ServiceProgram.h"
#include "services/compositor/ClientRegistry.h"
#include "services/compositor/Composer.h"
#include "services/compositor/CompositorOptions.h"
#include "services/compositor/DisplayLoop.h"
#include "services/compositor/ReplyServer.h"
#include "services/compositor/RequestHandler.h"

namespace {

using namespace QuorCompositor;

// Shared by Say, Report and main, so it must stay at namespace scope.
const QuorServices::ServiceProgram gProgram("quor-compositor");

void Say(const std::string& text) { gProgram.say(text); }
// Statistics are the program's output: stdout, flushed per report.
void Report(const std::string& text) { gProgram.report(text); }

// The order of the locals matters: the handler keeps a reference to the registry and the server
// one to the handler. Destruction runs in reverse, so the server joins its thread before either
// goes away.
int Run(const CompositorOptions& options, const std::atomic<bool>& stop) {
  Composer composer(options.idealWidth, options.idealHeight);
  ClientRegistry registry;
  RequestHandler::Settings settings;
  settings.idealWidth = options.idealWidth;
  settings.idealHeight = options.idealHeight;
  // Milliseconds to nanoseconds, widened first: 3000 ms becomes 3,000,000,000 ns, which does not
  // fit in 32 bits.
  settings.forgetAfterNs = static_cast<int64_t>(options.forgetAfterMs) * 1'000'000;
  settings.adapterLuid = composer.adapterLuid();
  // The quiet option silences only the handler and the reply server; the display loop and the
  // start and stop lines still use Say.
  auto quietSay = [&options](const std::string& text) {
    if (!options.quiet) Say(text);
  };
  RequestHandler handler(registry, settings, quietSay);
  ReplyServer server(options.port, handler,
                     QuorServices::FaultPlan{options.delayMs, options.dropEvery, options.garbageEvery}, quietSay);
  DisplayLoop display(options, registry, composer, Say, Report);
  server.start();
  char rate[32];
  // %g drops trailing zeros: 90.0 prints as 90, 89.5 stays 89.5.
  std::snprintf(rate, sizeof rate, "%g", options.hz);
  Say("listening on tcp://127.0.0.1:" + std::to_string(options.port) + ", pid " + std::to_string(getpid()) + ", " +
      std::to_string(options.idealWidth) + "x" + std::to_string(options.idealHeight) + " per eye at " + rate + " Hz");
  display.run(stop);
  // Joins the reply thread, so no request is handled during the snapshot and the final report, and
  // the request count below is final.
  server.stop();
  if (!options.snapshotPath.empty()) display.writeSnapshot();
  Report(display.statistics());
  Say("stopped after " + std::to_string(server.requests()) + " requests");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return gProgram.main<CompositorOptions>(argc, argv, {ApplyConfig, ApplyArguments, UsageText, Run});
}
