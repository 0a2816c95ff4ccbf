// The demo's chain (quor-host with the plug-in, quor-compositor, quor-runtime
// as the service the plug-in starts, the test's log collector) while its
// services die and come back, and while they answer late, not at all or with
// garbage. The host must not crash, no export or callback may block beyond
// its bound, every restart must recover within the clients' reconnection
// times, and the host must hold no more threads, descriptors or shared-memory
// names afterwards than before the first kill.
//
// QUOR_RESTARTS sets the restarts of each service (6 by default); the soak
// (./quor soak) runs these tests with many more.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ProcessResources.h"
#include "tests/e2e/QuorSystem.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using QuorTest::HostReadyLine;
using QuorTest::ProcessResources;
using QuorTest::QuorSystem;
using QuorTest::RunningProgram;

constexpr auto kStart = 30s;
constexpr auto kEnd = 60s;

// The compositor client notices a lost compositor with its next heartbeat
// (500 ms apart, 50 ms time-out) and tries again every 500 ms, each attempt
// waiting up to 1000 ms; its layers are announced again with up to 1000 ms
// each. The compositor reports what it composed every 100 ms here.
constexpr auto kCompositorLoss = 550ms;
constexpr auto kCompositorRecovery = 500ms + 1000ms + 1000ms + 100ms;
// The headset client's keep-alive goes every 500 ms with a 100 ms time-out;
// a successful one (or one answered "client unknown") runs the registration
// pass, about a dozen commands of at most 100 ms each.
constexpr auto kRuntimeRecovery = 500ms + 100ms + 12 * 100ms;
// Room for a loaded machine and the sanitizer builds, which run everything
// several times slower.
constexpr auto kMargin = 1500ms;

// What each call may take: the wait for the render pose waits at most
// 200 ms for the frame signal, a submission at most 150 ms for the layer's
// lock; the calls that only read or write the module's own state take no
// lock held over an exchange with a service. The unload waits for the
// requests in flight (a connection attempt of 1000 ms, a layer of 1000 ms)
// and the headset client's goodbyes.
constexpr double kCallMarginMs = 100;
const std::map<std::string, double> kCallBoundMs{
    {"WaitForRenderPose", 200 + kCallMarginMs},
    {"submit", 150 + kCallMarginMs},
    {"isCompositorReady", kCallMarginMs},
    {"getLastPose", kCallMarginMs},
    {"setLeftEyeTexture", kCallMarginMs},
    {"setRightEyeTexture", kCallMarginMs},
    {"setPoseForSubmit", kCallMarginMs},
    {"getIdealLayerDimensions", kCallMarginMs},
    {"getLayerForCreateInfo", 1000 + kCallMarginMs},
    {"UnityPluginUnload", 3000 + kCallMarginMs},
};

// Statistics five times as often as the other tests ask: the time frames
// flow again is read from them.
const std::vector<std::string> kCompositorArgs{"--stats-interval", "0.1"};

int Restarts() {
  const char* text = std::getenv("QUOR_RESTARTS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 6;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A layer of which frames flow, in the compositor's statistics (counted
// since it started): more new frames than a stray one or two a client could
// leave in passing.
bool ComposedSome(const std::string& line) {
  static const std::regex pattern(R"(layer [0-9A-Za-z-]+: shown [0-9]+: ([0-9]+) new, [0-9]+ repeated)");
  std::smatch match;
  return std::regex_search(line, match, pattern) && std::stol(match[1]) >= 10;
}

std::optional<uint64_t> ReportedPoseId(const std::string& line) {
  static const std::regex pattern(R"(frame [0-9]+: render pose id ([0-9]+),)");
  std::smatch match;
  if (!std::regex_search(line, match, pattern)) return std::nullopt;
  return std::stoull(match[1]);
}

// Poses move: two reports in a row with different ids, neither 0 nor the id
// a dead runtime's pose was frozen at.
class PoseWatch {
 public:
  explicit PoseWatch(uint64_t frozen = 0) : frozen_(frozen) {}
  bool operator()(const std::string& line) {
    auto id = ReportedPoseId(line);
    if (!id) return false;
    const bool moved = last_ && *id != *last_ && *id != 0 && *last_ != 0 && *id != frozen_ && *last_ != frozen_;
    last_ = id;
    return moved;
  }

 private:
  uint64_t frozen_;
  std::optional<uint64_t> last_;
};

uint64_t LastPoseId(const RunningProgram& host) {
  for (auto it = host.lines().rbegin(); it != host.lines().rend(); ++it) {
    if (auto id = ReportedPoseId(*it)) return *id;
  }
  return 0;
}

// "name 1.23 ms, ..." of the host's "longest calls" lines.
std::map<std::string, double> ParseCalls(const std::string& line) {
  static const std::regex item(R"(([A-Za-z ]+) ([0-9.]+) ms)");
  std::map<std::string, double> calls;
  const size_t colon = line.find("longest calls: ");
  if (colon == std::string::npos) return calls;
  const std::string list = line.substr(colon + 15);
  for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
    std::string name = (*it)[1];
    name.erase(0, name.find_first_not_of(' '));
    calls[name] = std::stod((*it)[2]);
  }
  return calls;
}

// The longest of each call over every "longest calls" line of the host.
std::map<std::string, double> LongestCalls(const RunningProgram& host) {
  std::map<std::string, double> longest;
  for (const auto& line : host.lines()) {
    for (const auto& [name, ms] : ParseCalls(line)) longest[name] = std::max(longest[name], ms);
  }
  return longest;
}

void ExpectCallsWithinBounds(const RunningProgram& host) {
  const auto longest = LongestCalls(host);
  std::string figures;
  for (const auto& [name, ms] : longest) {
    char item[96];
    std::snprintf(item, sizeof item, "%s%s %.1f ms", figures.empty() ? "" : ", ", name.c_str(), ms);
    figures += item;
    auto bound = kCallBoundMs.find(name);
    if (bound != kCallBoundMs.end()) {
      EXPECT_LE(ms, bound->second) << name;
    }
  }
  std::printf("longest calls: %s\n", figures.c_str());
  ASSERT_TRUE(longest.count("WaitForRenderPose")) << "the host reported no call times";
}

struct Recovery {
  std::string kind;
  double gapMs = 0;        // from the kill to the new process listening
  double recoveredMs = 0;  // from listening to frames composed and poses moving
};

void PrintRecoveries(const std::string& service, const std::vector<Recovery>& all) {
  std::map<std::string, std::vector<double>> byKind;
  for (const auto& r : all) byKind[r.kind].push_back(r.recoveredMs);
  for (auto& [kind, times] : byKind) {
    std::sort(times.begin(), times.end());
    std::printf("%s restarts %s: %zu, recovery median %.0f ms, worst %.0f ms\n", service.c_str(), kind.c_str(),
                times.size(), times[times.size() / 2], times.back());
  }
}

void ExpectNothingLeftOver(const ProcessResources& before, const ProcessResources& after) {
  std::printf("host before the first kill: %s\nhost after the last recovery: %s\n", before.describe().c_str(),
              after.describe().c_str());
  EXPECT_LE(after.threads, before.threads);
  EXPECT_LE(after.fds, before.fds);
  EXPECT_LE(after.sharedNames.size(), before.sharedNames.size());
}

// The kinds of restart, in turn: killed outright or asked to end, and back
// at once (before the clients' next exchange would miss it) or after the
// client has noticed the loss.
struct Kind {
  int signal;
  bool quick;
  std::string name() const {
    return std::string(signal == SIGKILL ? "SIGKILL" : "SIGTERM") + (quick ? " quick" : " slow");
  }
};
Kind KindOf(int restart) { return {restart % 2 ? SIGTERM : SIGKILL, (restart / 2) % 2 == 1}; }

// "name ms, ..." of the longest calls in the host's lines from `from` on.
std::string CallsSince(const RunningProgram& host, size_t from) {
  std::map<std::string, double> longest;
  for (size_t i = from; i < host.lines().size(); ++i) {
    for (const auto& [name, ms] : ParseCalls(host.lines()[i])) longest[name] = std::max(longest[name], ms);
  }
  char text[160];
  std::snprintf(text, sizeof text, "longest WaitForRenderPose %.1f ms, submit %.1f ms", longest["WaitForRenderPose"],
                longest["submit"]);
  return text;
}

// The chain with a host that runs until it is told to stop; its services
// are restarted one at a time.
class Chain {
 public:
  Chain() {
    if (system_.installRuntime() != 0) throw std::runtime_error("the runtime service cannot be installed");
    compositor_ = system_.startCompositor(kCompositorArgs);
    host_ = system_.startHost({"--seconds", "3600", "--report-every", "6"});
  }

  // Frames composed and poses moving; the first runtime is the plug-in's
  // service, the later ones are started here, as a service manager
  // restarts a service.
  void expectRunning() {
    ASSERT_TRUE(compositor_->waitForLine(ComposedSome, kStart, *host_)) << compositor_->output() << host_->output();
    ASSERT_TRUE(host_->waitForLine(PoseWatch(), kStart, *compositor_)) << host_->output();
    servicePid_ = system_.runtimePid();
    ASSERT_TRUE(servicePid_) << "the plug-in did not start the runtime service";
  }

  RunningProgram& host() { return *host_; }

  void restartCompositor(Kind kind, Recovery& r) {
    host_->skipPending();
    const size_t mark = host_->lines().size();
    compositor_->signal(kind.signal);
    compositor_->wait(kEnd);
    const auto killed = Clock::now();
    if (!kind.quick) {
      ASSERT_TRUE(host_->waitForLine([](const auto& l) { return HostReadyLine(l, "no"); },
                                     kCompositorLoss + 500ms + kMargin, *compositor_))
          << compositor_->output() << host_->output();
      std::this_thread::sleep_for(500ms);
    }
    compositor_ = system_.startCompositor(kCompositorArgs);
    const auto listening = Clock::now();
    if (!kind.quick) {
      ASSERT_TRUE(host_->waitForLine([](const auto& l) { return HostReadyLine(l, "yes"); },
                                     kCompositorRecovery + kMargin, *compositor_))
          << compositor_->output() << host_->output();
    }
    ASSERT_TRUE(compositor_->waitForLine(ComposedSome, kCompositorRecovery + kMargin, *host_))
        << compositor_->output() << host_->output();
    r = {kind.name(), Ms(listening - killed), Ms(Clock::now() - listening)};
    // The poses never depended on the compositor: they moved throughout.
    ASSERT_TRUE(host_->waitForLine(PoseWatch(), kRuntimeRecovery + kMargin, *compositor_)) << host_->output();
    bool noticed = false;
    for (size_t i = mark; i < host_->lines().size(); ++i) noticed |= HostReadyLine(host_->lines()[i], "no");
    std::printf("compositor restart (%s): back %.0f ms after the kill, %s, frames composed again after %.0f ms; %s; "
                "host %s\n",
                r.kind.c_str(), r.gapMs, noticed ? "noticed as lost" : "not noticed", r.recoveredMs,
                CallsSince(*host_, mark).c_str(), ProcessResources::Of(host_->pid()).counts().c_str());
    std::fflush(stdout);
  }

  void restartRuntime(Kind kind, Recovery& r) {
    host_->skipPending();
    const size_t mark = host_->lines().size();
    if (runtime_) {
      runtime_->signal(kind.signal);
      runtime_->wait(kEnd);
    } else {
      kill(*servicePid_, kind.signal);
      const auto deadline = Clock::now() + kEnd;
      while (system_.runtimePid() && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
      ASSERT_FALSE(system_.runtimePid()) << "the runtime service did not end";
    }
    const auto killed = Clock::now();
    // Slow: long enough for keep-alives to go unanswered, short of the 2 s
    // after which the client would start the service again itself.
    if (!kind.quick) std::this_thread::sleep_for(1s);
    const uint64_t frozen = LastPoseId(*host_);
    compositor_->skipPending();
    runtime_ = system_.startRuntime();
    const auto listening = Clock::now();
    ASSERT_TRUE(host_->waitForLine(PoseWatch(frozen), kRuntimeRecovery + kMargin, *compositor_)) << host_->output();
    r = {kind.name(), Ms(listening - killed), Ms(Clock::now() - listening)};
    ASSERT_TRUE(compositor_->waitForLine(ComposedSome, kRuntimeRecovery + kMargin, *host_))
        << compositor_->output() << host_->output();
    std::printf("runtime restart (%s): back %.0f ms after the kill, poses moving again after %.0f ms; %s; host %s\n",
                r.kind.c_str(), r.gapMs, r.recoveredMs, CallsSince(*host_, mark).c_str(),
                ProcessResources::Of(host_->pid()).counts().c_str());
    std::fflush(stdout);
  }

  // Keeps both outputs read for `duration`.
  void run(std::chrono::milliseconds duration) {
    host_->waitForLine([](const std::string&) { return false; }, duration, *compositor_);
  }

  // Stops the host; it must end by itself and within its calls' bounds.
  void stop() {
    host_->signal(SIGTERM);
    ASSERT_EQ(host_->wait(kEnd), 0) << host_->output();
    ExpectCallsWithinBounds(*host_);
  }

 private:
  QuorSystem system_;
  std::unique_ptr<RunningProgram> compositor_, host_, runtime_;
  std::optional<int> servicePid_;
};

bool HaveCompositor() { return std::filesystem::exists(QuorSystem::Program("quor-compositor")); }

// Restarts one service in each of the kinds in turn, under one host.
void RestartRepeatedly(const std::string& service, void (Chain::*restart)(Kind, Recovery&)) {
  Chain chain;
  ASSERT_NO_FATAL_FAILURE(chain.expectRunning());
  const ProcessResources before = ProcessResources::Settled(chain.host().pid());
  std::vector<Recovery> recoveries(Restarts());
  for (int i = 0; i < Restarts(); ++i) {
    SCOPED_TRACE(service + " restart " + std::to_string(i + 1) + ", " + KindOf(i).name());
    ASSERT_NO_FATAL_FAILURE((chain.*restart)(KindOf(i), recoveries[i]));
  }
  PrintRecoveries(service, recoveries);
  ExpectNothingLeftOver(before, ProcessResources::Settled(chain.host().pid()));
  chain.stop();
}

TEST(Restarts, CompositorKilledAndRestarted) {
  if (!HaveCompositor()) GTEST_SKIP() << "no quor-compositor";
  RestartRepeatedly("compositor", &Chain::restartCompositor);
}

TEST(Restarts, RuntimeKilledAndRestarted) {
  if (!HaveCompositor()) GTEST_SKIP() << "no quor-compositor";
  RestartRepeatedly("runtime", &Chain::restartRuntime);
}

// The soak (./quor soak; not in CI): one host through both services'
// restarts in turn, frames flowing for QUOR_SOAK_GAP_S seconds (24) between
// them.
TEST(Restarts, DISABLED_Soak) {
  if (!HaveCompositor()) GTEST_SKIP() << "no quor-compositor";
  const char* gapText = std::getenv("QUOR_SOAK_GAP_S");
  const auto gap = std::chrono::milliseconds(static_cast<long>(1000 * (gapText ? std::atof(gapText) : 24.0)));
  Chain chain;
  ASSERT_NO_FATAL_FAILURE(chain.expectRunning());
  const ProcessResources before = ProcessResources::Settled(chain.host().pid());
  std::vector<Recovery> compositorRecoveries(Restarts()), runtimeRecoveries(Restarts());
  for (int restart = 0; restart < Restarts(); ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart + 1) + ", " + KindOf(restart).name());
    std::printf("%d of %d: ", restart + 1, Restarts());
    ASSERT_NO_FATAL_FAILURE(chain.restartCompositor(KindOf(restart), compositorRecoveries[restart]));
    chain.run(gap / 2);
    std::printf("%d of %d: ", restart + 1, Restarts());
    ASSERT_NO_FATAL_FAILURE(chain.restartRuntime(KindOf(restart), runtimeRecoveries[restart]));
    chain.run(gap / 2);
  }
  PrintRecoveries("compositor", compositorRecoveries);
  PrintRecoveries("runtime", runtimeRecoveries);
  ExpectNothingLeftOver(before, ProcessResources::Settled(chain.host().pid()));
  chain.stop();
}

// Both services answer badly for the whole run. Delays stay below the
// clients' time-outs; drops and garbage make the clients count the service
// as lost now and then and come back.
TEST(Restarts, ServicesThatAnswerLateNotAtAllOrWithGarbage) {
  if (!HaveCompositor()) GTEST_SKIP() << "no quor-compositor";
  struct Case {
    const char* name;
    std::vector<std::string> compositor, runtime;
  };
  const std::vector<Case> cases{
      {"delayed", {"--delay-ms", "30"}, {"--delay-ms", "60"}},
      {"dropped", {"--drop-every", "5"}, {"--drop-every", "5"}},
      {"corrupted", {"--garbage-every", "5"}, {"--garbage-every", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::printf("replies %s:\n", c.name);
    QuorSystem system;
    ASSERT_EQ(system.installRuntime(c.runtime), 0);
    auto compositor = system.startCompositor(c.compositor);
    auto host = system.startHost({"--seconds", "8", "--report-every", "6"});
    EXPECT_TRUE(compositor->waitForLine(ComposedSome, kStart, *host)) << compositor->output() << host->output();
    EXPECT_TRUE(host->waitForLine(PoseWatch(), kStart, *compositor)) << host->output();
    ASSERT_EQ(host->wait(kEnd), 0) << host->output();
    ExpectCallsWithinBounds(*host);
    compositor->signal(SIGTERM);
    EXPECT_EQ(compositor->wait(kEnd), 0) << compositor->output();
  }
}

}  // namespace
