// The demo's timeline: a short run with the tracing library loaded gives one
// file in which the host's frames and the compositor's refreshes lie on one
// clock, each process on a track of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/trace/MiniJson.h"

namespace fs = std::filesystem;
using QuorTest::JsonValue;

namespace {

struct Event {
  std::string name;
  char phase = 0;
  double ts = 0;
  const JsonValue* args = nullptr;
};

struct Track {
  std::string process;
  std::vector<Event> events;  // in file order, which is time order per process
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double Arg(const Event& event, const char* name) {
  const JsonValue* value = event.args ? event.args->find(name) : nullptr;
  return value ? value->number : -1;
}

TEST(DemoTimeline, HoldsTheHostsFramesAndTheCompositorsRefreshesOnOneClock) {
  const fs::path out = QuorTest::DriveC() / "demo";
  const fs::path log = QuorTest::DriveC() / "demo.log";
  // Ended by the frames the host submitted, not by a time: a sanitizer's
  // build on two loaded cores spent most of a 2 s run before its first pose
  // and submitted 2. The time is only the limit of a run that never gets on.
  const std::string command = "QUOR_DEMO_SECONDS=60 QUOR_DEMO_SUBMITTED_FRAMES=10 QUOR_DEMO_OUT='" + out.string() +
                              "' '" QUOR_SOURCE_DIR
                              "/tools/demo/demo.sh' --trace '" + QuorTest::BuildDir().string() + "' >'" +
                              log.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
  EXPECT_NE(ReadFile(log).find("-- timeline of the run: " + (out / "trace.json").string()), std::string::npos);

  JsonValue root;
  ASSERT_NO_THROW(root = QuorTest::ParseJson(ReadFile(out / "trace.json")));
  std::map<int, Track> tracks;  // by process id
  for (const JsonValue& item : root.array) {
    Track& track = tracks[int(item.find("pid")->number)];
    const std::string& name = item.find("name")->string;
    const std::string& phase = item.find("ph")->string;
    if (phase == "M") {
      if (name == "process_name") track.process = item.find("args")->find("name")->string;
      continue;
    }
    track.events.push_back({name, phase[0], item.find("ts")->number, item.find("args")});
  }
  const Track* host = nullptr;
  const Track* compositor = nullptr;
  for (const auto& [pid, track] : tracks) {
    if (track.process == "quor-host") host = &track;
    if (track.process == "quor-compositor") compositor = &track;
  }
  ASSERT_TRUE(host && compositor) << "tracks: " << tracks.size();

  // The host: each wait for the render pose ends, most with the frame
  // signal; a frame is submitted (with an internal submit per eye) and
  // counted after the wait that gave its pose.
  int waits = 0, signalled = 0, frames = 0, submitsInFrame = 0, internalInFrame = 0;
  bool waiting = false, posed = false;
  double firstSubmitTs = 0, lastHostTs = 0;
  for (const Event& event : host->events) {
    lastHostTs = std::max(lastHostTs, event.ts);
    if (event.name == "logWaitForRenderPose_Start") {
      EXPECT_FALSE(waiting);
      waiting = true;
    } else if (event.name == "logWaitForRenderPose_End") {
      EXPECT_TRUE(waiting);
      waiting = false;
      posed = true;
      ++waits;
      if (Arg(event, "result") == 1) ++signalled;
      EXPECT_GE(Arg(event, "elapsed_ns"), 0);
    } else if (event.name == "logClientSubmit") {
      EXPECT_TRUE(posed) << "a submit before any wait";
      ++submitsInFrame;
      if (firstSubmitTs == 0) firstSubmitTs = event.ts;
    } else if (event.name == "logInternalSubmit") {
      ++internalInFrame;
    } else if (event.name == "logClientFrameIncrement") {
      EXPECT_EQ(submitsInFrame, 1) << "frame " << frames;
      EXPECT_EQ(internalInFrame, 2) << "frame " << frames;
      submitsInFrame = internalInFrame = 0;
      ++frames;
    }
  }
  EXPECT_GE(frames, 10);
  EXPECT_GE(waits, frames);
  // Most waits end with the frame signal on a build at full speed; under a
  // sanitizer the compositor's first compositions of each newly seen buffer
  // can outlast the wait's 200 ms bound, so only that the signal is traced.
  EXPECT_GT(signalled, 0);

  // The compositor: refreshes at the display rate, each composing the
  // layer; new frames appear in the order the host made them, the first
  // after the host's first submit.
  int refreshes = 0, newFrames = 0;
  bool inRefresh = false;
  double lastFrame = 0, firstRefreshTs = 0, lastRefreshTs = 0, firstNewTs = 0;
  for (const Event& event : compositor->events) {
    if (event.name == "refresh" && event.phase == 'B') {
      EXPECT_FALSE(inRefresh);
      inRefresh = true;
      if (firstRefreshTs == 0) firstRefreshTs = event.ts;
      lastRefreshTs = event.ts;
      ++refreshes;
    } else if (event.name == "refresh" && event.phase == 'E') {
      EXPECT_TRUE(inRefresh);
      inRefresh = false;
    } else if (event.name == "compose" || event.name == "new frame" || event.name == "repeated frame") {
      EXPECT_TRUE(inRefresh) << event.name << " outside a refresh";
    }
    if (event.name == "new frame") {
      EXPECT_GT(Arg(event, "frame"), lastFrame);
      lastFrame = Arg(event, "frame");
      if (firstNewTs == 0) firstNewTs = event.ts;
      ++newFrames;
    }
  }
  // Paced at the display rate: a loop that fell behind starts at once, but on
  // the whole it never runs faster than 90 Hz.
  ASSERT_GE(refreshes, 3);
  EXPECT_GE((lastRefreshTs - firstRefreshTs) / (refreshes - 1), 1e6 / 90 * 0.9);
  // How many of the host's frames a refresh catches depends on the load (a
  // host that falls behind submits two within one refresh, the later one
  // replacing the earlier): frames flow and none is shown twice or invented
  // (but the one the host may have submitted as it was stopped, before
  // counting it).
  EXPECT_GE(newFrames, 2);
  EXPECT_LE(newFrames, frames + 1);
  EXPECT_GT(firstNewTs, firstSubmitTs);
  // One clock: the first composed frame lies within the host's part of the
  // run (two clocks would be apart by the time since boot or since the
  // epoch, far more than a run). Not a fixed second: a sanitizer's build on
  // two loaded cores composed its first frame 1.16 s after the first submit.
  EXPECT_LT(firstNewTs, lastHostTs);
}

}  // namespace
