// The host's test scene, drawn on the CPU into RGBA8 eye images: a sky and a
// ground grid seen through the eye's camera (so it turns with the head), a
// marker that tells the two eyes apart, and the frame number in binary.
//
// Everything but the world is fixed in image space, so a reader of a
// composed image (a test) finds the marker and the counter at known places,
// whatever the pose. Rows are stored bottom-up: the plug-in's eye bounds put
// texture coordinate v = 1 at the top of the eye image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/Pose.h"

namespace QuorHost {

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

enum class Eye { Left, Right };

// What a layer shows: the base layer draws the world, an overlay only a
// translucent panel on transparent pixels.
enum class SceneKind { World, Overlay };

namespace SceneColors {
inline constexpr Rgba kSky{110, 160, 230, 255};
inline constexpr Rgba kGround{60, 130, 60, 255};
inline constexpr Rgba kGrid{20, 50, 20, 255};
inline constexpr Rgba kMeridian{235, 235, 250, 255};
inline constexpr Rgba kLeftMarker{255, 0, 255, 255};
inline constexpr Rgba kRightMarker{255, 255, 0, 255};
inline constexpr Rgba kBitOn{255, 255, 255, 255};
inline constexpr Rgba kBitOff{0, 0, 0, 255};
inline constexpr Rgba kPanel{255, 128, 0, 192};
inline constexpr Rgba kClear{0, 0, 0, 0};
}  // namespace SceneColors

// Image-space places, as fractions of the eye image (x right, y down from
// the top of the eye image as seen).
struct SceneLayout {
  static constexpr double kMarkerLeft = 0.30, kMarkerTop = 0.15, kMarkerSize = 0.12;
  static constexpr int kCounterBits = 16;
  static constexpr double kCounterLeft = 0.10, kCounterTop = 0.80, kCounterCell = 0.05, kCounterHeight = 0.06;
  static constexpr double kPanelLeft = 0.55, kPanelTop = 0.55, kPanelRight = 0.85, kPanelBottom = 0.70;
  // The centre of counter bit `bit` (0 = least significant, drawn leftmost).
  static double counterBitX(int bit) { return kCounterLeft + (bit + 0.5) * kCounterCell; }
  static double counterY() { return kCounterTop + kCounterHeight / 2; }
  static double markerX() { return kMarkerLeft + kMarkerSize / 2; }
  static double markerY() { return kMarkerTop + kMarkerSize / 2; }
};

class TestScene {
 public:
  TestScene(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Draws one eye for the head pose (an all-zero orientation counts as
  // looking straight ahead) into `pixels` (width*height RGBA8, bottom-up).
  void draw(SceneKind kind, Eye eye, const Pose& pose, uint64_t frame, uint32_t* pixels) const;

  // The colour of the world alone (no marker, counter or lines) along the
  // eye's view through the given image point: sky or ground.
  Rgba worldColorAt(const Pose& pose, double x, double y) const;

 private:
  int width_, height_;
  double tanX_, tanY_;
};

// Reads what TestScene drew from an upright image (row 0 at the top) of
// `width` x `height` RGBA8 pixels seen through any uniform scaling.
struct SceneReading {
  std::optional<Eye> marker;     // which eye's marker sits at the marker place
  std::optional<uint32_t> frame;  // the counter, if every bit reads clearly
};
SceneReading ReadScene(const uint8_t* rgba, int width, int height, size_t rowBytes);

// Distance between two colours, the largest channel difference (alpha ignored).
int ColorDistance(Rgba a, Rgba b);

}  // namespace QuorHost
