/*
 * Guards a target's lock state around the platform hooks that derived targets can override. lock()
 * throws on misuse, while unlock() logs it, because an exception leaving a noexcept function ends
 * the program.
 */
#include "render/core/IRenderTarget.h"

#include <string>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/core/IRenderPass.h"

namespace Quor {

IRenderTarget::IRenderTarget(std::shared_ptr<IRenderingBackend> backend, glm::ivec2 size, bool lockable)
    : IBase(std::move(backend)), size_(size), lockable_(lockable) {}

IRenderTarget::~IRenderTarget() {
  if (locked_) LogStream(LogLevel::Warning, "RenderTexture destructed while locked!");
}

std::unique_ptr<IRenderPass> IRenderTarget::createRenderPass(const std::shared_ptr<ICamera>& camera,
                                                             const std::shared_ptr<IEntity>& entity) {
  std::unique_ptr<IRenderPass> pass = createRenderPass();
  // The camera goes first because a camera item applies only to the entity items after it.
  if (camera) pass->addCamera(camera);
  if (entity) pass->addEntity(entity);
  return pass;
}

void IRenderTarget::lock() {
  if (!lockable_) ThrowStream("lock called on wrong item").raise();
  if (locked_) ThrowStream("lock called multiple times on rendertexture").raise();
  // If this throws, locked_ stays false and no unlock is due.
  platformLock();
  locked_ = true;
}

void IRenderTarget::unlock() noexcept {
  try {
    if (!lockable_) ThrowStream("unlock called on wrong item").raise();
    if (!locked_) ThrowStream("unlock called without lock").raise();
    // Cleared before the platform call, so the target counts as unlocked even when that call
    // throws.
    locked_ = false;
    platformUnlock();
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to unlock texture: ") << CurrentExceptionText();
  }
}

std::string ToString(glm::ivec2 size) {
  return "ivec2(" + std::to_string(size.x) + ", " + std::to_string(size.y) + ")";
}

}  // namespace Quor
