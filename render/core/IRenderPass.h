// A list of camera and entity items drawn in order into one target. A camera
// item sets the camera for the entity items after it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/core/IBase.h"
#include "render/core/VSyncTimingInfo.h"

namespace Quor {

class ICamera;
class IEntity;
class IFence;
class IRenderTarget;

class IRenderPass : public IBase {
 public:
  struct Item {
    std::shared_ptr<ICamera> camera;  // exactly one of the two is set
    std::shared_ptr<IEntity> entity;
  };

  IRenderPass(std::shared_ptr<IRenderingBackend> backend, std::shared_ptr<IRenderTarget> target);
  virtual ~IRenderPass();
  IRenderPass(const IRenderPass&) = delete;
  IRenderPass& operator=(const IRenderPass&) = delete;

  // "Null entity" / "Backend mismatch for entity".
  virtual void addEntity(std::shared_ptr<IEntity> entity);
  // "Null camera" / "Backend mismatch for camera".
  virtual void addCamera(std::shared_ptr<ICamera> camera);
  virtual void clearItems() { items_.clear(); }
  // The backend's draw; with wantFence a function that waits for it.
  virtual PassWait execute(bool clear, bool wantFence) = 0;

  // Resizes the target when it asks for it, locks every lockable target the
  // pass touches, executes and unlocks. With wantFence the result waits for
  // the draw (a 10 ms sleep when the backend gave no fence).
  PassWait run(bool clear, bool wantFence);
  // run with a fence, then the wait; the wait comes after the unlocks.
  VSyncTimingInfo drawAndWait(bool clear);

  const std::shared_ptr<IRenderTarget>& target() const noexcept { return target_; }
  const std::vector<Item>& items() const noexcept { return items_; }

 protected:
  // The wait function of a backend's execute around a fence made right after
  // the draw. The function refers to this pass.
  PassWait makeFenceWait(std::unique_ptr<IFence> fence);
  // The end of a backend's execute after its draw: nothing without
  // wantFence, else the wait on a fence made now, or nothing where the
  // backend gave none (run then falls back to its timed sleep).
  PassWait fenceWaitIfWanted(bool wantFence);
  // The timing record of a wait that ended now; updates previousWaitNs.
  VSyncTimingInfo timedWaitEnded();

 private:
  std::shared_ptr<IRenderTarget> target_;
  std::vector<Item> items_;
  int64_t previousWaitNs_ = 0;
};

}  // namespace Quor
