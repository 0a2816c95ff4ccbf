// The display image (left eye | right eye) and everything drawn into it. Each
// eye is an EyeComposer of its own, drawn by its own ComposeThread
// ("CompositorLeft", "CompositorRight"), so that the two eyes are composed at
// once.
//
// A refresh takes the layers from the top down, each while the caller holds
// the layer's swap lock (`take`). Everything under the topmost opaque image of
// an eye is covered by it, so for an eye only that image and the blended
// layers above it are drawn: the opaque image at once (under its lock), then
// the blended layers' copies, bottom to top, by the eye's thread while the
// caller takes the layers under it (or, in an eye no opaque image covers, in
// `finish`); no lock is held waiting for a blend. The layers under it are
// only checked (on the caller's thread), so that the statistics count them as
// they would if they were drawn. An eye whose image would be drawn
// from exactly what drew it at the refresh before is left as it is.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/compositor/ComposeThread.h"
#include "services/compositor/EyeComposer.h"

namespace QuorCompositor {

class Composer {
 public:
  // What one eye does with the layer being taken.
  struct EyeStep {
    enum class Kind {
      None,   // the layer has no image for this eye
      Check,  // the eye is covered: only whether the texture opens
      Draw,   // an opaque image: drawn at once, and it covers the eye
      Copy,   // a blended image: copied (unless the copy holds it already), blended by `blend`
    };
    Kind kind = Kind::None;
    uint64_t handle = 0;
    uint64_t frame = 0;  // the slot's frame number: with the handle, what the image is
    std::string key;     // Copy: the name of the copy
  };

  // Throws std::runtime_error naming the failing call and its HRESULT.
  Composer(int eyeWidth, int eyeHeight);
  ~Composer();
  Composer(const Composer&) = delete;
  Composer& operator=(const Composer&) = delete;

  // The LUID of the devices' adapter: LowPart then HighPart, 8 bytes.
  std::array<uint8_t, 8> adapterLuid() const { return luid_; }

  // Starts a refresh: no eye is covered, nothing is to be blended.
  void begin();
  // Whether an opaque image drawn in this refresh covers the eye.
  bool covered(int eye) const { return eyes_[eye].covered; }
  // Runs the two eyes' steps for one layer at once and returns when both
  // have run: per eye, whether its texture opened (Check, Draw) or its copy
  // holds the image (Copy); true for None.
  std::array<bool, 2> take(const std::array<EyeStep, 2>& steps);
  // Blends the copy a Copy step made in this refresh (called top down, right
  // after that take; the blends run bottom to top).
  void blend(int eye, const EyeStep& copied);
  // Ends the refresh: each eye not covered blends its copies over black on
  // its thread. Returns once both eyes are composed.
  void finish();

  // Forgets cached textures whose handle is not in `live`, and copies whose
  // key is not in `liveKeys`. Not during a refresh.
  void retainOnly(const std::vector<uint64_t>& live, const std::vector<std::string>& liveKeys);
  size_t cachedTextures() const { return eyes_[0].composer->cachedTextures(); }

  // The display image as tightly packed RGBA rows, top row first. Not
  // during a refresh.
  std::vector<uint8_t> readDisplay();
  int displayWidth() const { return 2 * eyeWidth_; }
  int displayHeight() const { return eyeHeight_; }

 private:
  // What an eye's image is drawn from: its opaque image (none: black) and
  // the copies blended over it, top down. Handles and frames name images: a
  // client never writes the textures of the buffer it completed.
  struct Image {
    uint64_t handle = 0;
    uint64_t frame = 0;
    std::string key;
    bool operator==(const Image&) const = default;
  };
  struct Recipe {
    bool known = false;  // false: the eye holds something no recipe names
    bool hasBase = false;
    Image base;
    std::vector<Image> blends;
    bool operator==(const Recipe&) const = default;
  };
  struct Eye {
    std::unique_ptr<EyeComposer> composer;
    std::unique_ptr<ComposeThread> thread;
    bool covered = false;
    bool composing = false;  // `wanted` is being drawn: the eye holds it once the refresh ends
    Recipe drawn;            // what the eye holds
    Recipe wanted;        // what this refresh composes
    bool clearPending = false;  // black, cleared only once something reads it
  };
  // Queues the eye's composition of `wanted` past its opaque image: the
  // blends, bottom to top, and the clear to black without an opaque image.
  void compose(Eye& eye);
  // Waits for the threads of the eyes named; rethrows what a task threw.
  void waitFor(const std::array<bool, 2>& which);

  int eyeWidth_;
  int eyeHeight_;
  std::array<uint8_t, 8> luid_{};
  Eye eyes_[2];
};

}  // namespace QuorCompositor
