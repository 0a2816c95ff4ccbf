// The real programs together: quor-host loading the plug-in, quor-compositor,
// quor-runtime installed as the service the plug-in starts, the test's log
// collector. Each test has its own C: drive, ports and object names.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/CompletedBuffer.h"
#include "tests/e2e/PngFile.h"
#include "tests/e2e/QuorSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tools/host/TestScene.h"

namespace {

using namespace std::chrono_literals;
using QuorTest::CompletedBuffer;
using QuorTest::EyeView;
using QuorTest::HostReadyLine;
using QuorTest::QuorSystem;
using QuorTest::RunningProgram;

// Generous: the sanitizer builds run everything several times slower.
constexpr auto kStart = 30s;
constexpr auto kEnd = 60s;

bool Contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

int CountLines(const RunningProgram& program, const std::string& part) {
  int n = 0;
  for (const auto& line : program.lines()) n += Contains(line, part);
  return n;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// "layer <guid>: composed N, repeated R, ..." in the compositor's
// statistics: N refreshes showed a frame of the layer, R of them the same
// frame as the refresh before.
struct LayerStats {
  std::string guid;
  long composed = 0, repeated = 0;
};
std::optional<LayerStats> ParseLayerStats(const std::string& line) {
  static const std::regex pattern(R"(layer ([0-9A-Za-z-]+): composed ([0-9]+), repeated ([0-9]+))");
  std::smatch match;
  if (!std::regex_search(line, match, pattern)) return std::nullopt;
  return LayerStats{match[1], std::stol(match[2]), std::stol(match[3])};
}
// A layer of which new frames were composed.
bool ComposedSome(const std::string& line) {
  auto stats = ParseLayerStats(line);
  return stats && stats->composed > stats->repeated;
}

// "frame N: render pose id X, time T, orientation a b c d, ..." of the host.
struct ReportedPose {
  uint64_t frame = 0, id = 0;
  float orientation[4] = {};
};
std::optional<ReportedPose> ParseReportedPose(const std::string& line) {
  static const std::regex pattern(
      R"(frame ([0-9]+): render pose id ([0-9]+), time [0-9]+, orientation (\S+) (\S+) (\S+) (\S+))");
  std::smatch match;
  if (!std::regex_search(line, match, pattern)) return std::nullopt;
  ReportedPose pose;
  pose.frame = std::stoull(match[1]);
  pose.id = std::stoull(match[2]);
  for (int i = 0; i < 4; ++i) pose.orientation[i] = std::stof(match[3 + i]);
  return pose;
}

bool HaveCompositor() { return std::filesystem::exists(QuorSystem::Program("quor-compositor")); }

// The layers the compositor made ("layer <guid> of process ..."): their
// regions and the frame signal are named after them.
std::set<std::string> AnnouncedLayers(const RunningProgram& compositor) {
  static const std::regex pattern(R"(layer ([0-9A-Za-z-]+) of process)");
  std::set<std::string> guids;
  for (const auto& line : compositor.lines()) {
    std::smatch match;
    if (std::regex_search(line, match, pattern)) guids.insert(match[1]);
  }
  return guids;
}

// The shared-memory names that still carry one of `guids`.
std::vector<std::string> NamesLeft(const std::set<std::string>& guids) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
    const std::string name = entry.path().filename().string();
    for (const auto& guid : guids) {
      if (name.find(guid) != std::string::npos) left.push_back(name);
    }
  }
  return left;
}

// quor-host names the plug-in's threads still running when it exits.
constexpr const char* kThreadsLeft = "threads still running at exit";

#define REQUIRE_COMPOSITOR()                                                                   \
  if (!HaveCompositor()) GTEST_SKIP() << "quor-compositor is not part of this build"

TEST(EndToEnd, RendererNullGetsNoClientAndEveryExportAnswers) {
  QuorSystem system;
  ASSERT_EQ(system.installRuntime(), 0);

  auto probe = system.startHost({"--renderer", "null", "--probe"});
  ASSERT_EQ(probe->wait(kEnd), 0) << probe->output();
  const std::string out = Joined(probe->lines());
  EXPECT_TRUE(Contains(out, "isCompositorReady: 7 Connect_NotConnected, output untouched")) << out;
  EXPECT_TRUE(Contains(out, "getLayerForCreateInfo(BASE, Auto): -1")) << out;
  EXPECT_TRUE(Contains(out, "(untouched: unknown layer)")) << out;
  EXPECT_TRUE(Contains(out, "getLastPose: 104 bytes, all zero")) << out;
  EXPECT_TRUE(Contains(out, "UnityPluginUnload: device-event callbacks registered: 0")) << out;

  // A whole run, with device events: nothing ever connects.
  auto host = system.startHost({"--renderer", "null", "--layers", "base,overlay", "--frames", "40", "--at",
                                "10:shutdown", "--at", "12:initialize", "--at", "20:reset-state"});
  ASSERT_EQ(host->wait(kEnd), 0) << host->output();
  EXPECT_EQ(CountLines(*host, "compositor ready: no client"), 1) << Joined(host->lines());
  EXPECT_EQ(CountLines(*host, "ideal size"), 0);
  EXPECT_EQ(CountLines(*host, "frames 40 in"), 1) << Joined(host->lines());
  // The runtime service was never started: only a compositor client would.
  EXPECT_FALSE(system.runtimePid().has_value());
  EXPECT_FALSE(std::filesystem::exists(QuorTest::DriveC() / "Windows" / "services" / "QuorRuntime.pid"));
}

// A host whose services are all away: it renders on, its client keeps
// trying, and unloading it neither hangs nor crashes.
TEST(EndToEnd, HostRunsAndUnloadsWithTheServicesAway) {
  QuorSystem system;  // nothing installed, nothing started
  auto host = system.startHost({"--renderer", "d3d11", "--layers", "base,overlay", "--frames", "45"});
  ASSERT_EQ(host->wait(kEnd), 0) << host->output();
  EXPECT_EQ(CountLines(*host, "frames 45 in"), 1) << Joined(host->lines());
  EXPECT_EQ(CountLines(*host, kThreadsLeft), 0) << Joined(host->lines());
  EXPECT_EQ(CountLines(*host, "compositor ready: yes"), 0);
  EXPECT_EQ(CountLines(*host, "ideal size"), 0);
}

// Device events and resets while frames flow: a reset keeps the client and
// its layer; Shutdown, Initialize and resetState replace the client, and the
// host asks for its layer again; frames reach the compositor throughout.
TEST(EndToEnd, DeviceEventsAndResetsMidRun) {
  REQUIRE_COMPOSITOR();
  QuorSystem system;
  ASSERT_EQ(system.installRuntime(), 0);
  auto compositor = system.startCompositor();
  // The last Initialize comes without a Shutdown: the plug-in replaces its
  // client all the same, and the host asks for its layer again.
  auto host = system.startHost({"--frames", "200", "--at", "30:before-reset", "--at", "31:after-reset", "--at",
                                "60:shutdown", "--at", "62:initialize", "--at", "100:reset-state", "--at",
                                "140:initialize"});
  ASSERT_EQ(host->wait(kEnd), 0) << host->output();
  // Once at the start, after Shutdown and Initialize, after resetState,
  // after the last Initialize.
  EXPECT_EQ(CountLines(*host, "layer base: id 1, ideal size"), 4) << host->output();
  EXPECT_EQ(CountLines(*host, "frames 200 in"), 1) << host->output();
  EXPECT_EQ(CountLines(*host, kThreadsLeft), 0) << host->output();

  compositor->signal(SIGTERM);
  ASSERT_EQ(compositor->wait(kEnd), 0) << compositor->output();
  // Each of the four clients' layers brought new frames.
  std::set<std::string> layers;
  for (const auto& line : compositor->lines()) {
    if (ComposedSome(line)) layers.insert(ParseLayerStats(line)->guid);
  }
  EXPECT_EQ(layers.size(), 4u) << compositor->output();
}

TEST(EndToEnd, ComposedImageShowsTheHostsSceneForBothEyes) {
  REQUIRE_COMPOSITOR();
  // Two layers, each submitted by its own callback: each frame's flip must
  // happen in its submission, or the second layer's submission finds the
  // first one's flip still pending.
  QuorSystem system("COMPOSITOR_CLIENT_SYNC_SUBMIT=false\n");
  ASSERT_EQ(system.installRuntime(), 0);
  const auto snapshot = QuorTest::DriveC() / "composed.png";
  // The image is written when the compositor stops, after the host has
  // ended: the compositor must still show the host's last frame then, however
  // long the host takes to end on a loaded machine, so it does not forget the
  // silent process within the test.
  auto compositor =
      system.startCompositor({"--snapshot", snapshot.string(), "--forget-after-ms", "600000"});

  // Without unloading: the plug-in's teardown at exit ends its client.
  // Few frames (under the sanitizers the compositor's blending is slow), but
  // enough to outlast the runtime's start: the host submits nothing before
  // its first pose.
  auto host = system.startHost({"--layers", "base,overlay", "--frames", "120", "--no-unload"});
  ASSERT_TRUE(host->waitForLine([](const auto& l) { return HostReadyLine(l, "yes"); }, kStart))
      << Joined(host->lines()) << host->output();
  ASSERT_EQ(host->wait(kEnd), 0) << host->output();
  const std::string hostOut = Joined(host->lines());
  EXPECT_EQ(CountLines(*host, "layer base: id 1, ideal size 320 x 360"), 1) << hostOut;
  EXPECT_EQ(CountLines(*host, "layer overlay: id 2, ideal size 320 x 360"), 1) << hostOut;

  compositor->signal(SIGTERM);
  ASSERT_EQ(compositor->wait(kEnd), 0) << compositor->output();
  std::set<std::string> guids;
  for (const auto& line : compositor->lines()) {
    if (ComposedSome(line)) guids.insert(ParseLayerStats(line)->guid);
  }
  EXPECT_EQ(guids.size(), 2u) << Joined(compositor->lines());
  // Both ends are gone: nothing named after the layers is left (their
  // regions and the frame signal).
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
    for (const auto& guid : guids) {
      EXPECT_EQ(entry.path().filename().string().find(guid), std::string::npos) << entry.path();
    }
  }

  std::string error;
  auto image = QuorTest::ReadPng(snapshot, error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 2 * QuorSystem::kEyeWidth);
  ASSERT_EQ(image->height, QuorSystem::kEyeHeight);
  const size_t row = size_t(image->width) * 4;
  const int eyeWidth = QuorSystem::kEyeWidth, eyeHeight = QuorSystem::kEyeHeight;
  auto left = QuorHost::ReadScene(image->at(0, 0), eyeWidth, eyeHeight, row);
  auto right = QuorHost::ReadScene(image->at(eyeWidth, 0), eyeWidth, eyeHeight, row);
  ASSERT_TRUE(left.marker && right.marker) << "no eye marker where the host draws it";
  EXPECT_EQ(*left.marker, QuorHost::Eye::Left);
  EXPECT_EQ(*right.marker, QuorHost::Eye::Right);
  ASSERT_TRUE(left.frame && right.frame);
  EXPECT_EQ(*left.frame, *right.frame) << "both eyes of one frame";
  EXPECT_GT(*left.frame, 0u);
  EXPECT_LT(*left.frame, 120u);

  // The overlay's translucent orange panel lies over the world in both eyes.
  for (int eye = 0; eye < 2; ++eye) {
    const uint8_t* p = image->at(eye * eyeWidth + int(0.7 * eyeWidth), int(0.62 * eyeHeight));
    EXPECT_GE(p[0], 180) << "eye " << eye;
    EXPECT_LE(p[2], 70) << "eye " << eye;
    EXPECT_GT(p[0], p[1]) << "eye " << eye;
  }
}

// Each completed buffer holds the pose the host rendered its images with:
// the frame counter in each eye's image names the host's frame, and the
// slot's pose is the one the host reported for that frame (not merely some
// pose of the runtime's).
TEST(EndToEnd, TheRenderPoseTravelsIntoTheLayerSlots) {
  REQUIRE_COMPOSITOR();
  QuorSystem system;
  ASSERT_EQ(system.installRuntime(), 0);
  auto compositor = system.startCompositor();
  auto host = system.startHost({"--seconds", "60", "--report-every", "1"});
  auto stats = compositor->waitForLine(ComposedSome, kStart);
  ASSERT_TRUE(stats) << Joined(compositor->lines()) << Joined(host->lines());
  const std::string guid = ParseLayerStats(*stats)->guid;
  // The first frames go out with zero poses until the runtime the plug-in
  // started answers.
  ASSERT_TRUE(host->waitForLine(
      [](const std::string& line) {
        auto pose = ParseReportedPose(line);
        return pose && pose->id != 0;
      },
      kStart))
      << host->output();

  CompletedBuffer buffer(guid);
  ASSERT_TRUE(buffer.opened()) << "the layer region " << guid << " cannot be opened";
  std::vector<std::array<EyeView, 2>> samples;
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(150ms);
    auto views = buffer.read();
    ASSERT_TRUE(views);
    samples.push_back(*views);
  }
  host->signal(SIGTERM);
  ASSERT_EQ(host->wait(kEnd), 0) << host->output();

  std::map<uint64_t, ReportedPose> byFrame;
  for (const auto& line : host->lines()) {
    if (auto pose = ParseReportedPose(line)) byFrame[pose->frame] = *pose;
  }
  std::set<uint64_t> ids;
  for (const auto& views : samples) {
    const EyeView &left = views[0], &right = views[1];
    ASSERT_TRUE(left.scene.marker && right.scene.marker && left.scene.frame && right.scene.frame)
        << "the slots' images do not show the host's scene";
    EXPECT_EQ(*left.scene.marker, QuorHost::Eye::Left);
    EXPECT_EQ(*right.scene.marker, QuorHost::Eye::Right);
    ASSERT_EQ(*left.scene.frame, *right.scene.frame) << "the two eyes of one buffer come from different frames";
    EXPECT_EQ(right.frameNumber, left.frameNumber + 1);
    auto reported = byFrame.find(*left.scene.frame);
    ASSERT_NE(reported, byFrame.end()) << "no render pose reported for frame " << *left.scene.frame;
    for (const EyeView& eye : {left, right}) {
      EXPECT_EQ(eye.pose.frameId, reported->second.id) << "frame " << *left.scene.frame;
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(eye.pose.orientation[k], reported->second.orientation[k], 1e-3);
    }
    ids.insert(left.pose.frameId);
  }
  ids.erase(0);  // frames rendered before the runtime answered
  EXPECT_GT(ids.size(), 1u) << "the slots' pose never changed";
}

TEST(EndToEnd, CompositorKilledAndRestartedMidRun) {
  REQUIRE_COMPOSITOR();
  QuorSystem system;
  ASSERT_EQ(system.installRuntime(), 0);
  auto first = system.startCompositor();
  auto host = system.startHost({"--seconds", "90", "--report-every", "9"});
  ASSERT_TRUE(host->waitForLine([](const auto& l) { return HostReadyLine(l, "yes"); }, kStart))
      << Joined(host->lines()) << host->output();
  ASSERT_TRUE(first->waitForLine(ComposedSome, kStart)) << Joined(first->lines());

  first->signal(SIGKILL);
  first->wait(kEnd);
  ASSERT_TRUE(host->waitForLine([](const auto& l) { return HostReadyLine(l, "no"); }, kStart))
      << Joined(host->lines());
  // The host goes on rendering while the compositor is away.
  std::set<uint64_t> framesAway;
  ASSERT_TRUE(host->waitForLine(
      [&](const std::string& line) {
        if (auto pose = ParseReportedPose(line)) framesAway.insert(pose->frame);
        return framesAway.size() >= 3;
      },
      kStart))
      << Joined(host->lines());

  auto second = system.startCompositor();
  ASSERT_TRUE(host->waitForLine([](const auto& l) { return HostReadyLine(l, "yes"); }, kStart))
      << Joined(host->lines());
  // The client announced its layer again by itself: frames flow to the new
  // compositor while the host never asked for a layer a second time.
  ASSERT_TRUE(second->waitForLine(ComposedSome, kStart)) << Joined(second->lines());
  host->signal(SIGTERM);
  ASSERT_EQ(host->wait(kEnd), 0) << host->output();
  EXPECT_EQ(CountLines(*host, "layer base: id"), 1) << Joined(host->lines());
}

// The compositor dies while the host has a layer, its region and its frame
// signal; the host is then asked to stop and unloads the plug-in with the
// compositor still away.
TEST(EndToEnd, UnloadWhileTheCompositorIsAway) {
  REQUIRE_COMPOSITOR();
  QuorSystem system;
  ASSERT_EQ(system.installRuntime(), 0);
  auto compositor = system.startCompositor();
  auto host = system.startHost({"--layers", "base,overlay", "--seconds", "90"});
  ASSERT_TRUE(host->waitForLine([](const auto& l) { return HostReadyLine(l, "yes"); }, kStart))
      << Joined(host->lines()) << host->output();
  // The overlay is announced after the base layer, whenever its request went through.
  ASSERT_TRUE(compositor->waitForLine([](const auto& l) { return Contains(l, "(type 65536)"); }, kStart))
      << Joined(compositor->lines());
  ASSERT_TRUE(compositor->waitForLine(ComposedSome, kStart)) << Joined(compositor->lines());
  const std::set<std::string> guids = AnnouncedLayers(*compositor);
  ASSERT_EQ(guids.size(), 2u) << Joined(compositor->lines());
  // Two regions and the frame signal while they run.
  ASSERT_EQ(NamesLeft(guids).size(), 3u);

  compositor->signal(SIGKILL);
  compositor->wait(kEnd);
  ASSERT_TRUE(host->waitForLine([](const auto& l) { return HostReadyLine(l, "no"); }, kStart))
      << Joined(host->lines());
  host->signal(SIGTERM);
  // The unload waits for no reply: it ends within the plug-in's request
  // time-outs; the bound here is for slow sanitizer builds.
  ASSERT_EQ(host->wait(30s), 0) << host->output();
  EXPECT_EQ(CountLines(*host, "frames ended"), 1) << host->output();
  EXPECT_EQ(CountLines(*host, kThreadsLeft), 0) << host->output();
  // The host held the last views of the regions and the frame signal.
  EXPECT_EQ(NamesLeft(guids), std::vector<std::string>{});
}

// Device events and resets in orders an engine should not send (twice in a
// row, a reset's end before its start, Shutdown with no client, unload after
// Shutdown), with the compositor there and without it: the host runs to the
// end and exits, no thread of the plug-in and no name of its layers is left.
TEST(EndToEnd, DeviceEventsInOddOrdersLeaveNothingBehind) {
  const std::vector<std::string> events{
      "--at", "0:initialize",        "--at", "0:after-reset",      "--at", "1:initialize",  "--at", "2:shutdown",
      "--at", "2:shutdown",          "--at", "3:destroy-resources", "--at", "3:before-reset", "--at", "4:reset-state",
      "--at", "4:initialize",        "--at", "5:initialize",       "--at", "40:after-reset", "--at", "40:after-reset",
      "--at", "41:destroy-resources", "--at", "42:destroy-resources", "--at", "43:initialize", "--at", "44:reset-state",
      "--at", "80:shutdown",         "--at", "81:before-reset",    "--at", "82:destroy-resources"};
  for (bool withCompositor : {true, false}) {
    SCOPED_TRACE(withCompositor ? "with the compositor" : "without the compositor");
    if (withCompositor && !HaveCompositor()) continue;
    QuorSystem system;
    ASSERT_EQ(system.installRuntime(), 0);
    std::unique_ptr<RunningProgram> compositor;
    if (withCompositor) compositor = system.startCompositor();
    std::vector<std::string> args{"--layers", "base,overlay", "--frames", "100"};
    args.insert(args.end(), events.begin(), events.end());
    auto host = system.startHost(args);
    ASSERT_EQ(host->wait(kEnd), 0) << host->output();
    EXPECT_EQ(CountLines(*host, "frames 100 in"), 1) << host->output();
    EXPECT_EQ(CountLines(*host, kThreadsLeft), 0) << host->output();
    // The last Shutdown left no client: the unload found none.
    EXPECT_EQ(CountLines(*host, "frame 80: compositor ready: no client"), 1) << host->output();
    if (!compositor) continue;
    compositor->signal(SIGTERM);
    ASSERT_EQ(compositor->wait(kEnd), 0) << compositor->output();
    const std::set<std::string> guids = AnnouncedLayers(*compositor);
    EXPECT_GE(guids.size(), 2u) << compositor->output();
    EXPECT_EQ(NamesLeft(guids), std::vector<std::string>{});
  }
}

TEST(EndToEnd, RuntimeKilledAndRestartedPosesResume) {
  REQUIRE_COMPOSITOR();
  QuorSystem system;
  ASSERT_EQ(system.installRuntime(), 0);
  auto compositor = system.startCompositor();
  auto host = system.startHost({"--seconds", "90", "--report-every", "9"});
  auto live = [](const std::string& line) {
    auto pose = ParseReportedPose(line);
    return pose && pose->id != 0;
  };
  ASSERT_TRUE(host->waitForLine(live, kStart)) << Joined(host->lines()) << host->output();
  auto pid = system.runtimePid();
  ASSERT_TRUE(pid) << "the plug-in did not start the runtime service";
  host->skipPending();
  kill(*pid, SIGKILL);

  // The plug-in starts the service only when its headset client is made:
  // after a crash the runtime is started again from outside, on its port.
  for (int i = 0; i < 50 && system.runtimePid(); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_FALSE(system.runtimePid());
  std::this_thread::sleep_for(1s);  // an outage the client notices
  RunningProgram again(QuorSystem::Program("quor-runtime"), {});
  host->skipPending();  // reports of the outage
  const size_t restartedAt = host->lines().size();

  // Poses move again: two later reports with different non-zero ids.
  std::set<uint64_t> ids;
  auto moving = [&](const std::string& line) {
    auto pose = ParseReportedPose(line);
    if (pose && pose->id != 0) ids.insert(pose->id);
    return ids.size() >= 2;
  };
  EXPECT_TRUE(host->waitForLine(moving, kStart))
      << Joined(std::vector<std::string>(host->lines().begin() + restartedAt, host->lines().end()))
      << again.output();
  host->signal(SIGTERM);
  ASSERT_EQ(host->wait(kEnd), 0) << host->output();
}

}  // namespace
