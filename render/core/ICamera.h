// A camera: a view from its position and orientation, and a projection,
// either fixed or a left-handed perspective with clip depth -1..1.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "common/platform/Optional.h"

namespace Quor {

class IRenderingBackend;

class ICamera {
 public:
  // A perspective camera: near 0.01, far 100.
  ICamera(std::shared_ptr<IRenderingBackend> backend, float verticalFov, Optional<glm::ivec4> viewport);
  // A camera with a fixed projection: fov, near and far 0.
  ICamera(std::shared_ptr<IRenderingBackend> backend, const glm::mat4& projection, Optional<glm::ivec4> viewport);

  IRenderingBackend* backend() const noexcept { return backend_.get(); }

  void setPosition(glm::vec3 position);
  void setOrientation(glm::quat orientation);
  glm::vec3 position() const noexcept { return position_; }
  glm::quat orientation() const noexcept { return orientation_; }
  // rotation(orientation) * translation(-position)
  const glm::mat4& view() const noexcept { return view_; }

  // The fixed matrix when set; else the perspective for this aspect ratio
  // when fov, aspect, near and far are positive; else, after the log line
  // "Bad projection: ...", the identity.
  glm::mat4 projection(float aspect) const;

  void setPlanes(float nearPlane, float farPlane) noexcept {
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
  }
  void setVerticalFov(float fov) noexcept { verticalFov_ = fov; }

  // Left, top, right, bottom in pixels; empty for the whole target.
  const Optional<glm::ivec4>& viewport() const noexcept { return viewport_; }
  void setViewport(Optional<glm::ivec4> viewport) { viewport_ = std::move(viewport); }
  uint32_t layerMask() const noexcept { return layerMask_; }
  void setLayerMask(uint32_t mask) noexcept { layerMask_ = mask; }

 private:
  void updateView();

  std::shared_ptr<IRenderingBackend> backend_;
  glm::vec3 position_{0.0f, 0.0f, 0.0f};
  glm::quat orientation_{1.0f, 0.0f, 0.0f, 0.0f};  // glm's order is w, x, y, z: the identity
  glm::mat4 view_{1.0f};
  bool fixedProjection_ = false;
  glm::mat4 projection_{1.0f};
  float verticalFov_ = 0.0f;
  float nearPlane_ = 0.0f;
  float farPlane_ = 0.0f;
  Optional<glm::ivec4> viewport_;
  uint32_t layerMask_ = 0xFFFFFFFFu;
};

}  // namespace Quor
