// The host's test scene: what a reader of a composed image relies on (the
// eye marker, the frame counter, rows stored bottom-up) and that the world
// follows the head pose.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/host/TestScene.h"

namespace {

using namespace QuorHost;

// A rotation by `angle` radians about a unit axis.
Pose Turned(double ax, double ay, double az, double angle) {
  Pose pose{};
  double s = std::sin(angle / 2);
  pose.orientation[0] = float(ax * s);
  pose.orientation[1] = float(ay * s);
  pose.orientation[2] = float(az * s);
  pose.orientation[3] = float(std::cos(angle / 2));
  return pose;
}

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Image {
  int w, h;
  std::vector<uint32_t> pixels;  // as drawn: bottom-up
  Rgba at(int x, int y) const {  // y from the top, as seen
    uint32_t v = pixels[size_t(h - 1 - y) * w + x];
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  }
  std::vector<uint8_t> upright() const {
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Rgba c = at(x, y);
        uint8_t* p = &out[(size_t(y) * w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    }
    return out;
  }
};

Image Draw(SceneKind kind, Eye eye, const Pose& pose, uint64_t frame, int w = 288, int h = 320) {
  Image image{w, h, std::vector<uint32_t>(size_t(w) * h, 0xDEADBEEF)};
  TestScene(w, h).draw(kind, eye, pose, frame, image.pixels.data());
  return image;
}

TEST(TestScene, ReaderTellsTheEyesApartAndReadsTheFrame) {
  for (uint64_t frame : {0ull, 1ull, 0xABCDull, 0xFFFFull, 0x12345ull}) {
    for (Eye eye : {Eye::Left, Eye::Right}) {
      Image image = Draw(SceneKind::World, eye, Turned(0, 1, 0, 20 * kDeg), frame);
      auto upright = image.upright();
      SceneReading reading = ReadScene(upright.data(), image.w, image.h, size_t(image.w) * 4);
      ASSERT_TRUE(reading.marker.has_value()) << frame;
      EXPECT_EQ(*reading.marker, eye);
      ASSERT_TRUE(reading.frame.has_value()) << frame;
      EXPECT_EQ(*reading.frame, frame & 0xFFFF);

      // Stored bottom-up: read as stored (upside down), neither is found.
      std::vector<uint8_t> asStored(upright.size());
      for (int y = 0; y < image.h; ++y) {
        std::copy_n(&upright[size_t(y) * image.w * 4], image.w * 4, &asStored[size_t(image.h - 1 - y) * image.w * 4]);
      }
      SceneReading flipped = ReadScene(asStored.data(), image.w, image.h, size_t(image.w) * 4);
      EXPECT_FALSE(flipped.marker.has_value());
      EXPECT_FALSE(flipped.frame.has_value());
    }
  }
}

TEST(TestScene, ReaderRefusesAnImageWithoutTheScene) {
  std::vector<uint8_t> grey(64 * 64 * 4, 128);
  SceneReading reading = ReadScene(grey.data(), 64, 64, 64 * 4);
  EXPECT_FALSE(reading.marker.has_value());
  EXPECT_FALSE(reading.frame.has_value());
}

// The share of sampled world pixels that are sky, and whether every sampled
// pixel that is plain sky or ground agrees with the view through that point.
struct WorldSample {
  double sky = 0;
  int disagreements = 0;
};
WorldSample SampleWorld(const Pose& pose) {
  const int w = 288, h = 320;
  Image image = Draw(SceneKind::World, Eye::Left, pose, 0, w, h);
  TestScene scene(w, h);
  int sky = 0, plain = 0;
  WorldSample sample;
  for (int y = 2; y < h; y += 7) {
    for (int x = 3; x < w; x += 7) {
      Rgba c = image.at(x, y);
      if (c != SceneColors::kSky && c != SceneColors::kGround) continue;  // lines, marker, counter
      ++plain;
      sky += c == SceneColors::kSky;
      if (c != scene.worldColorAt(pose, (x + 0.5) / w, (y + 0.5) / h)) ++sample.disagreements;
    }
  }
  sample.sky = plain ? double(sky) / plain : 0;
  return sample;
}

TEST(TestScene, WorldFollowsTheHead) {
  struct Case {
    const char* name;
    Pose pose;
    double minSky, maxSky;
  } cases[] = {
      {"all-zero pose looks ahead", Pose{}, 0.35, 0.65},
      {"straight ahead", Turned(0, 0, 1, 0), 0.35, 0.65},
      {"looking down", Turned(1, 0, 0, 60 * kDeg), 0.0, 0.02},
      {"looking up", Turned(1, 0, 0, -60 * kDeg), 0.98, 1.0},
      {"turned around", Turned(0, 1, 0, 180 * kDeg), 0.35, 0.65},
  };
  for (const auto& c : cases) {
    WorldSample sample = SampleWorld(c.pose);
    EXPECT_GE(sample.sky, c.minSky) << c.name;
    EXPECT_LE(sample.sky, c.maxSky) << c.name;
    EXPECT_EQ(sample.disagreements, 0) << c.name;
  }

  // Rolling the head tilts the horizon: one side of the image's middle row
  // is sky, the other ground.
  Image rolled = Draw(SceneKind::World, Eye::Left, Turned(0, 0, 1, 30 * kDeg), 0);
  Rgba left = rolled.at(rolled.w / 8, rolled.h / 2), right = rolled.at(rolled.w * 7 / 8, rolled.h / 2);
  EXPECT_NE(left, right);

  // Turning the head moves the lines of the sky.
  Image ahead = Draw(SceneKind::World, Eye::Left, Pose{}, 0);
  Image turned = Draw(SceneKind::World, Eye::Left, Turned(0, 1, 0, 15 * kDeg), 0);
  int changed = 0;
  for (int x = 0; x < ahead.w; ++x) changed += ahead.at(x, ahead.h / 10) != turned.at(x, ahead.h / 10);
  EXPECT_GT(changed, 0);
}

TEST(TestScene, OverlayIsAPanelOnClearPixels) {
  Image overlay = Draw(SceneKind::Overlay, Eye::Right, Pose{}, 3);
  int panel = 0, clear = 0;
  for (int y = 0; y < overlay.h; ++y) {
    for (int x = 0; x < overlay.w; ++x) {
      Rgba c = overlay.at(x, y);
      panel += c == SceneColors::kPanel;
      clear += c == SceneColors::kClear;
    }
  }
  EXPECT_EQ(panel + clear, overlay.w * overlay.h);
  EXPECT_GT(panel, overlay.w * overlay.h / 30);
  EXPECT_EQ(overlay.at(int(0.7 * overlay.w), int(0.62 * overlay.h)), SceneColors::kPanel);
  EXPECT_EQ(overlay.at(overlay.w / 10, overlay.h / 10), SceneColors::kClear);
}

}  // namespace
