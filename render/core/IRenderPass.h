// A list of camera and entity items drawn in order into one target. A camera
// item sets the camera for the entity items after it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "render/core/EntityWalk.h"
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
  // Draws the items in order, as every backend's execute does: a camera
  // item goes to `camera`, which sets the backend's viewport and returns the
  // view-projection for the entities after it, drawn through EntityWalk with
  // the camera's layer mask. Entities before any camera are drawn with the
  // identity and every layer.
  void drawItems(const std::function<glm::mat4(const ICamera& camera)>& camera, const EntityDraw& draw);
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
