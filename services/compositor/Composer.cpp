#include "services/compositor/Composer.h"

#include <exception>

namespace QuorCompositor {

Composer::Composer(int eyeWidth, int eyeHeight) : eyeWidth_(eyeWidth), eyeHeight_(eyeHeight) {
  for (Eye& eye : eyes_) eye.composer = std::make_unique<EyeComposer>(eyeWidth, eyeHeight);
  luid_ = eyes_[0].composer->adapterLuid();
  eyes_[0].thread = std::make_unique<ComposeThread>("CompositorLeft");
  eyes_[1].thread = std::make_unique<ComposeThread>("CompositorRight");
}

Composer::~Composer() {
  // The threads end (after what they still had to do) before the devices go.
  for (Eye& eye : eyes_) eye.thread.reset();
}

void Composer::waitFor(const std::array<bool, 2>& which) {
  // Both are waited for even when one failed: their tasks use the caller's
  // words until they have run.
  std::exception_ptr error;
  for (int e = 0; e < 2; ++e) {
    if (!which[e]) continue;
    try {
      eyes_[e].thread->wait();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void Composer::begin() {
  for (Eye& eye : eyes_) {
    eye.covered = false;
    eye.composing = false;
    eye.wanted = Recipe{};
    eye.wanted.known = true;
  }
}

std::array<bool, 2> Composer::take(const std::array<EyeStep, 2>& steps) {
  std::array<bool, 2> ok{true, true};
  std::array<bool, 2> queued{false, false};
  for (int e = 0; e < 2; ++e) {
    Eye& eye = eyes_[e];
    const EyeStep& step = steps[e];
    switch (step.kind) {
      case EyeStep::Kind::None:
        break;
      case EyeStep::Kind::Check:
        ok[e] = eye.composer->opens(step.handle);
        break;
      case EyeStep::Kind::Draw: {
        Recipe wanted = eye.wanted;
        wanted.hasBase = true;
        wanted.base = Image{step.handle, step.frame, {}};
        if (wanted == eye.drawn) {
          // The eye holds this very image already: nothing to draw.
          ok[e] = eye.composer->opens(step.handle);
          if (ok[e]) {
            eye.wanted = std::move(wanted);
            eye.covered = true;
          }
          break;
        }
        eye.drawn.known = false;
        queued[e] = true;
        eye.thread->post([&eye, &ok, e, handle = step.handle] { ok[e] = eye.composer->draw(handle, false); });
        break;
      }
      case EyeStep::Kind::Copy:
        queued[e] = true;
        eye.thread->post([&eye, &ok, e, step] { ok[e] = eye.composer->keepCopy(step.handle, step.frame, step.key); });
        break;
    }
  }
  waitFor(queued);
  for (int e = 0; e < 2; ++e) {
    Eye& eye = eyes_[e];
    if (steps[e].kind != EyeStep::Kind::Draw || !queued[e] || !ok[e]) continue;
    // An opaque draw of the full-eye quad writes every pixel of the eye,
    // alpha included: nothing under it shows, nor does a pending clear.
    eye.covered = true;
    eye.clearPending = false;
    eye.wanted.hasBase = true;
    eye.wanted.base = Image{steps[e].handle, steps[e].frame, {}};
    compose(eye);
  }
  return ok;
}

void Composer::blend(int eye, const EyeStep& copied) {
  eyes_[eye].wanted.blends.push_back(Image{copied.handle, copied.frame, copied.key});
}

void Composer::compose(Eye& eye) {
  eye.composing = true;
  eye.drawn.known = false;
  const bool clear = !eye.wanted.hasBase;
  std::vector<std::string> keys;
  for (auto it = eye.wanted.blends.rbegin(); it != eye.wanted.blends.rend(); ++it) keys.push_back(it->key);
  if (clear && keys.empty()) {
    // Nothing at all in this eye: black, written only when something reads it.
    eye.clearPending = true;
    return;
  }
  if (clear) eye.clearPending = false;
  EyeComposer* composer = eye.composer.get();
  eye.thread->post([composer, clear, keys = std::move(keys)] {
    if (clear) composer->clear();
    for (const std::string& key : keys) composer->drawCopy(key, true);
  });
}

void Composer::finish() {
  for (Eye& eye : eyes_) {
    if (eye.covered) continue;
    eye.wanted.hasBase = false;
    if (eye.wanted == eye.drawn) continue;  // black under the same blends as before
    compose(eye);
  }
  waitFor({eyes_[0].composing, eyes_[1].composing});
  for (Eye& eye : eyes_) {
    if (eye.composing) eye.drawn = eye.wanted;
    eye.composing = false;
  }
}

void Composer::retainOnly(const std::vector<uint64_t>& live, const std::vector<std::string>& liveKeys) {
  waitFor({true, true});
  for (Eye& eye : eyes_) {
    // A texture opened again is read afresh, perhaps as something else (its
    // header is the other process's to write): what it drew no longer counts.
    if (eye.composer->retainOnly(live, liveKeys)) eye.drawn.known = false;
  }
}

std::vector<uint8_t> Composer::readDisplay() {
  const size_t row = static_cast<size_t>(eyeWidth_) * 4;
  std::vector<uint8_t> pixels(2 * row * static_cast<size_t>(eyeHeight_));
  for (int e = 0; e < 2; ++e) {
    Eye& eye = eyes_[e];
    const bool clear = eye.clearPending;
    eye.clearPending = false;
    EyeComposer* composer = eye.composer.get();
    uint8_t* out = pixels.data() + row * static_cast<size_t>(e);
    eye.thread->post([composer, clear, out, row] {
      if (clear) composer->clear();
      composer->read(out, 2 * row);
    });
  }
  waitFor({true, true});
  return pixels;
}

}  // namespace QuorCompositor
