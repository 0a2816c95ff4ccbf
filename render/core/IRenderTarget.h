// Something a pass draws into: a render texture or a window's back buffer.
// A lockable target (an OpenGL texture that crosses to Direct3D) must be
// locked around GPU use; passes do that through their lock cache.
#pragma once

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "render/core/IBase.h"

namespace Quor {

class ICamera;
class IEntity;
class IRenderPass;

class IRenderTarget : public IBase, public std::enable_shared_from_this<IRenderTarget> {
 public:
  IRenderTarget(std::shared_ptr<IRenderingBackend> backend, glm::ivec2 size, bool lockable);
  // Logs "RenderTexture destructed while locked!" when still locked.
  virtual ~IRenderTarget();
  IRenderTarget(const IRenderTarget&) = delete;
  IRenderTarget& operator=(const IRenderTarget&) = delete;

  virtual void setClearColor(glm::vec4 color) { clearColor_ = color; }
  virtual std::unique_ptr<IRenderPass> createRenderPass() = 0;
  // The size the target wants to have now; a pass resizes the target to it.
  virtual glm::ivec2 preferredSize(glm::ivec2 current) { return current; }
  virtual void resize(glm::ivec2 size) { (void)size; }
  virtual void platformLock() {}
  virtual void platformUnlock() {}

  // A pass with the camera item, then the entity item (each when not null).
  std::unique_ptr<IRenderPass> createRenderPass(const std::shared_ptr<ICamera>& camera,
                                                const std::shared_ptr<IEntity>& entity);

  // Throws "lock called on wrong item" for a target that is not lockable and
  // "lock called multiple times on rendertexture" when already locked.
  void lock();
  // Never throws: failures are logged as "Unable to unlock texture: " + text.
  void unlock() noexcept;

  glm::ivec2 size() const noexcept { return size_; }
  void setSize(glm::ivec2 size) noexcept { size_ = size; }
  glm::vec4 clearColor() const noexcept { return clearColor_; }
  bool lockable() const noexcept { return lockable_; }
  bool locked() const noexcept { return locked_; }

 private:
  glm::ivec2 size_;
  glm::vec4 clearColor_{0.0f, 0.0f, 0.0f, 0.0f};
  bool lockable_;
  bool locked_ = false;
};

// "ivec2(" width ", " height ")"
std::string ToString(glm::ivec2 size);

}  // namespace Quor
