// quor-gl-host against quor-host: the same test scene, once through the
// compositor client's OpenGL path and once through the plug-in's Direct3D
// path, composed by quor-compositor, the right way up in both. quor-host
// submits only frames rendered with a pose, so it runs with the runtime,
// whose head is held still; quor-gl-host runs without one, with the resting
// pose. Both composed images must then be the same pixel for pixel (but for
// the frame counter), and the scene itself at that pose.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/Pose.h"

#include "tests/e2e/PngFile.h"
#include "tests/e2e/QuorSystem.h"
#include "tests/support/TestEnvironment.h"
#include "tools/host/TestScene.h"

namespace {

using namespace std::chrono_literals;
using QuorTest::QuorSystem;
using QuorTest::RgbaImage;
using QuorTest::RunningProgram;

constexpr int kFrames = 30;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Runs one host against a compositor of its own and returns the image the
// compositor shows when it stops.
RgbaImage Compose(bool opengl) {
  QuorSystem system;
  if (!opengl) {
    EXPECT_EQ(system.installRuntime({"--still-head"}), 0);
  }
  const auto snapshot = QuorTest::DriveC() / (opengl ? "opengl.png" : "direct3d.png");
  auto compositor = system.startCompositor({"--snapshot", snapshot.string(), "--forget-after-ms", "600000"});
  std::unique_ptr<RunningProgram> host;
  if (opengl) {
    // LeakSanitizer's tracer has crashed (signal 11) while stopping
    // quor-gl-host's threads at its exit (Mesa's rasteriser threads among
    // them): a failure of the tool, not of the program. The leak check at
    // exit is off for this one program; the OpenGL backend's own tests check
    // its module code for leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string before = asan ? asan : "";
    setenv("ASAN_OPTIONS", (before.empty() ? std::string() : before + ":").append("detect_leaks=0").c_str(), 1);
    host = std::make_unique<RunningProgram>(QuorSystem::Program("quor-gl-host"),
                                            std::vector<std::string>{"--frames", std::to_string(kFrames)});
    if (asan) {
      setenv("ASAN_OPTIONS", before.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
  } else {
    // Frames rendered before the first pose arrives are not submitted; on a
    // loaded machine that can be all of a fixed number of frames, leaving the
    // compositor nothing to show. The bound in seconds keeps a host that never
    // gets a pose from outliving the wait below.
    host = system.startHost({"--submitted-frames", std::to_string(kFrames), "--seconds", "45"});
  }
  const int status = host->wait(60s);
  host->drain(5s);
  EXPECT_EQ(status, 0) << Joined(host->lines()) << host->output();
  compositor->signal(SIGTERM);
  EXPECT_EQ(compositor->wait(60s), 0) << compositor->output();
  std::string error;
  auto image = QuorTest::ReadPng(snapshot, error);
  if (!image) {
    ADD_FAILURE() << error << "\n" << Joined(host->lines());
    return RgbaImage{};
  }
  return *image;
}

bool InCounterStrip(int y, int eyeHeight) {
  using Layout = QuorHost::SceneLayout;
  const double top = (Layout::kCounterTop - 0.01) * eyeHeight;
  const double bottom = (Layout::kCounterTop + Layout::kCounterHeight + 0.01) * eyeHeight;
  return y >= top && y <= bottom;
}

// How many pixels outside the frame counter's strip differ between the two
// images by more than a rounding step in a channel; the first few fail with
// their values.
int Differing(const char* what, const std::function<std::array<uint8_t, 4>(int, int)>& actual,
              const std::function<std::array<uint8_t, 4>(int, int)>& expected, int width, int height) {
  constexpr int kTolerance = 3;
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    if (InCounterStrip(y, height)) continue;
    for (int x = 0; x < width; ++x) {
      const auto a = actual(x, y);
      const auto e = expected(x, y);
      bool same = true;
      for (int c = 0; c < 4; ++c) same = same && std::abs(int(a[c]) - int(e[c])) <= kTolerance;
      if (!same && differing++ < 5) {
        ADD_FAILURE() << what << ": pixel " << x << "," << y << ": " << int(a[0]) << " " << int(a[1]) << " "
                      << int(a[2]) << " " << int(a[3]) << ", expected " << int(e[0]) << " " << int(e[1]) << " "
                      << int(e[2]) << " " << int(e[3]);
      }
    }
  }
  return differing;
}

TEST(OpenGlHost, ComposesTheSceneOfTheDirect3DHostTheRightWayUpPixelForPixel) {
  if (!std::filesystem::exists(QuorSystem::Program("quor-compositor")) ||
      !std::filesystem::exists(QuorSystem::Program("quor-gl-host"))) {
    GTEST_SKIP() << "quor-compositor or quor-gl-host is not part of this build";
  }
  const RgbaImage gl = Compose(true);
  const RgbaImage d3d = Compose(false);
  const int eyeWidth = QuorSystem::kEyeWidth, eyeHeight = QuorSystem::kEyeHeight;
  ASSERT_EQ(gl.width, 2 * eyeWidth);
  ASSERT_EQ(gl.height, eyeHeight);
  ASSERT_EQ(d3d.width, gl.width);
  ASSERT_EQ(d3d.height, gl.height);

  // Right way up: the eye markers where the scene puts them, near the top,
  // and sky above the ground.
  const size_t row = size_t(gl.width) * 4;
  for (const RgbaImage* image : {&gl, &d3d}) {
    SCOPED_TRACE(image == &gl ? "OpenGL" : "Direct3D");
    const auto left = QuorHost::ReadScene(image->at(0, 0), eyeWidth, eyeHeight, row);
    const auto right = QuorHost::ReadScene(image->at(eyeWidth, 0), eyeWidth, eyeHeight, row);
    ASSERT_TRUE(left.marker && right.marker) << "no eye marker where the host draws it";
    EXPECT_EQ(*left.marker, QuorHost::Eye::Left);
    EXPECT_EQ(*right.marker, QuorHost::Eye::Right);
    EXPECT_TRUE(left.frame && right.frame) << "the frame counter does not read";
    const uint8_t* sky = image->at(eyeWidth / 8, eyeHeight / 20);
    const uint8_t* ground = image->at(eyeWidth / 8, eyeHeight - eyeHeight / 20);
    EXPECT_GT(sky[2], sky[1]) << "blue sky at the top";
    EXPECT_GT(ground[1], ground[2]) << "green ground at the bottom";
  }

  // Pixel for pixel, but for the frame counter: the two hosts' images, and
  // the OpenGL one against the scene at the resting pose. The scene's rows
  // are bottom-up, the images' top-down.
  QuorHost::TestScene scene(eyeWidth, eyeHeight);
  std::vector<uint32_t> rows[2];
  for (int eye = 0; eye < 2; ++eye) {
    rows[eye].resize(size_t(eyeWidth) * eyeHeight);
    scene.draw(QuorHost::SceneKind::World, eye == 0 ? QuorHost::Eye::Left : QuorHost::Eye::Right, Pose{}, 0,
               rows[eye].data());
  }
  const auto sceneAt = [&](int x, int y) {
    const int eye = x / eyeWidth;
    const uint32_t texel = rows[eye][size_t(eyeHeight - 1 - y) * eyeWidth + x % eyeWidth];
    return std::array<uint8_t, 4>{uint8_t(texel), uint8_t(texel >> 8), uint8_t(texel >> 16), uint8_t(texel >> 24)};
  };
  const auto imageAt = [](const RgbaImage& image) {
    return [&image](int x, int y) {
      const uint8_t* p = image.at(x, y);
      return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
  };
  EXPECT_EQ(Differing("Direct3D host against OpenGL host", imageAt(d3d), imageAt(gl), gl.width, eyeHeight), 0);
  EXPECT_EQ(Differing("OpenGL host against the scene", imageAt(gl), sceneAt, gl.width, eyeHeight), 0);
}

// ./quor demo --opengl: the demo with quor-gl-host as its host, ending with
// the composed image and a summary that speaks of that host.
TEST(OpenGlHost, TheDemoRunsWithItAndWritesTheComposedImage) {
  if (!std::filesystem::exists(QuorSystem::Program("quor-compositor")) ||
      !std::filesystem::exists(QuorSystem::Program("quor-gl-host"))) {
    GTEST_SKIP() << "quor-compositor or quor-gl-host is not part of this build";
  }
  const auto out = QuorTest::DriveC() / "demo";
  const auto log = QuorTest::DriveC() / "demo.log";
  // The leak check stays off for the demo's programs as for quor-gl-host
  // above (LeakSanitizer's tracer crashes stopping Mesa's threads).
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
  const std::string command = "ASAN_OPTIONS='" + asanOptions + "' QUOR_DEMO_SECONDS=2 QUOR_DEMO_OUT='" +
                              out.string() + "' '" QUOR_SOURCE_DIR "/tools/demo/demo.sh' --opengl '" +
                              QuorTest::BuildDir().string() + "' >'" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string summary = text.str();
  ASSERT_EQ(status, 0) << summary;
  EXPECT_NE(summary.find("-- quor-gl-host: OpenGL, layer base"), std::string::npos) << summary;
  EXPECT_NE(summary.find("-- quor-gl-host: 0 failed submissions"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("-- quor-host"), std::string::npos) << summary;

  std::string error;
  const auto image = QuorTest::ReadPng(out / "composed.png", error);
  ASSERT_TRUE(image) << error;
  ASSERT_GT(image->height, 0);
  const int eyeWidth = image->width / 2;
  ASSERT_EQ(image->width, 2 * eyeWidth);
  const size_t row = size_t(image->width) * 4;
  const auto left = QuorHost::ReadScene(image->at(0, 0), eyeWidth, image->height, row);
  const auto right = QuorHost::ReadScene(image->at(eyeWidth, 0), eyeWidth, image->height, row);
  ASSERT_TRUE(left.marker && right.marker) << "no eye marker where the host draws it";
  EXPECT_EQ(*left.marker, QuorHost::Eye::Left);
  EXPECT_EQ(*right.marker, QuorHost::Eye::Right);
}

}  // namespace
