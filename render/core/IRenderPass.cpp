/*
 * Takes a render pass from resizing to the timed wait. run() sizes the target, locks what the pass
 * touches, calls the backend's execute() and, once the locks are gone, hands back a wait function;
 * drawAndWait() calls that function at once. drawItems() and fenceWaitIfWanted() are the pieces
 * for execute(). The fence wait and the sleep both end in timedWaitEnded(), which keeps the last
 * end time in the pass, so the pass must outlive the wait functions it returns.
 */
#include "render/core/IRenderPass.h"

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <typeinfo>

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Clock.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IFence.h"
#include "render/core/IRenderTarget.h"
#include "render/core/IRenderingBackend.h"
#include "render/core/ITexture.h"
#include "render/core/LockCache.h"

namespace Quor {
namespace {

// Upper limit of a reported interval, in microseconds (50 ms).
constexpr int64_t kMaxIntervalUs = 50000;

// Pass addresses whose line was logged; process-wide, entries never removed.
class OncePerPass {
 public:
  bool first(const void* pass) {
    // Makes test and insertion one step, so only one of several threads gets true for a pass.
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.insert(pass).second;
  }

 private:
  std::mutex mutex_;
  std::set<const void*> seen_;
};

// Never destroyed: a render thread may still run a pass while exit() runs
// the static destructors.
OncePerPass& NoVsyncLogged() {
  static OncePerPass* set = new OncePerPass;
  return *set;
}

OncePerPass& NeedlessFenceLogged() {
  static OncePerPass* set = new OncePerPass;
  return *set;
}

// The entity's texture's render texture, then the children, depth first.
void AddEntityTargets(LockCache& cache, const IEntity& entity) {
  // Visibility and layer masks are not looked at, so textures of entities that won't be drawn are
  // added too.
  if (const auto& texture = entity.texture()) cache.add(texture->getRenderTexture());
  for (const auto& child : entity.children()) AddEntityTargets(cache, *child);
}

}  // namespace

IRenderPass::IRenderPass(std::shared_ptr<IRenderingBackend> backend, std::shared_ptr<IRenderTarget> target)
    : IBase(std::move(backend)), target_(std::move(target)) {}

IRenderPass::~IRenderPass() = default;

void IRenderPass::addEntity(std::shared_ptr<IEntity> entity) {
  if (!entity) ThrowStream("Null entity").raise();
  if (entity->backend() != backend()) ThrowStream("Backend mismatch for entity").raise();
  items_.push_back(Item{nullptr, std::move(entity)});
}

void IRenderPass::addCamera(std::shared_ptr<ICamera> camera) {
  if (!camera) ThrowStream("Null camera").raise();
  if (camera->backend() != backend()) ThrowStream("Backend mismatch for camera").raise();
  items_.push_back(Item{std::move(camera), nullptr});
}

PassWait IRenderPass::run(bool clear, bool wantFence) {
  if (target_) {
    const glm::ivec2 current = target_->size();
    const glm::ivec2 wanted = target_->preferredSize(current);
    if (wanted != current) {
      LogStream(LogLevel::Debug, "Render target resizing from ") << ToString(current) << " to " << ToString(wanted);
      target_->resize(wanted);
      // Recorded after resize(), so a resize that throws leaves the old size in place.
      target_->setSize(wanted);
    }
  }

  PassWait wait;
  {
    LockCache cache;
    cache.add(target_.get());
    for (const Item& item : items_) {
      if (item.entity) AddEntityTargets(cache, *item.entity);
    }
    wait = execute(clear, wantFence);
    // An empty wait function here means the backend made no fence; the sleep below keeps the
    // caller's loop from running unpaced.
    if (wantFence && !wait) {
      if (NoVsyncLogged().first(this)) {
        LogStream(LogLevel::Error, "No vsync available in ")
            << typeid(*this).name() << ", things will not go smoothly.";
      }
      wait = [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return timedWaitEnded();
      };
    } else if (!wantFence && wait) {
      if (NeedlessFenceLogged().first(this)) LogStream(LogLevel::Error, "Backend returned needless fence");
      // Dropped so that a caller who asked for no fence gets an empty function.
      wait = nullptr;
    }
  }  // every cached target is unlocked here, before anyone waits
  return wait;
}

VSyncTimingInfo IRenderPass::drawAndWait(bool clear) {
  PassWait wait = run(clear, true);
  // Not empty here: with a fence wanted, run() fills in the sleep when execute() returns nothing.
  return wait();
}

PassWait IRenderPass::makeFenceWait(std::unique_ptr<IFence> fence) {
  // std::function needs a copyable callable, which a captured unique_ptr would prevent; copies of
  // the wait share one fence.
  std::shared_ptr<IFence> shared(std::move(fence));
  return [this, shared] {
    shared->wait();
    return timedWaitEnded();
  };
}

void IRenderPass::drawItems(const std::function<glm::mat4(const ICamera& camera)>& camera, const EntityDraw& draw) {
  glm::mat4 viewProjection(1.0f);
  uint32_t layerMask = 0xFFFFFFFFu;
  for (const Item& item : items_) {
    if (item.camera) {
      // Both values stay in force for later entities until the next camera item replaces them.
      viewProjection = camera(*item.camera);
      layerMask = item.camera->layerMask();
    } else if (item.entity) {
      EntityWalk(*item.entity, viewProjection, layerMask, draw);
    }
  }
}

PassWait IRenderPass::fenceWaitIfWanted(bool wantFence) {
  if (!wantFence) return nullptr;
  std::unique_ptr<IFence> fence = backend()->createFence();
  if (!fence) return nullptr;
  return makeFenceWait(std::move(fence));
}

VSyncTimingInfo IRenderPass::timedWaitEnded() {
  const int64_t now = SteadyNowNs();
  int64_t interval = 0;
  // Zero marks the first wait of this pass, which has no earlier end to measure from and reports
  // an interval of 0.
  if (previousWaitNs_ != 0) {
    // Nanoseconds to microseconds: a gap of 11,111,111 ns gives 11111, and one of 80 ms gives
    // 80000, cut to 50000.
    interval = (now - previousWaitNs_) / 1000;
    if (interval > kMaxIntervalUs) interval = kMaxIntervalUs;
  }
  previousWaitNs_ = now;
  return VSyncTimingInfo{now, interval};
}

}  // namespace Quor
