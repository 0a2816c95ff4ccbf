/*
 * Computes a camera's matrices. The view is cached and rebuilt when position or orientation
 * changes; the projection is worked out per call, because the aspect ratio comes from the caller.
 */
#include "render/core/ICamera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "common/logging/LogStream.h"

namespace Quor {

ICamera::ICamera(std::shared_ptr<IRenderingBackend> backend, float verticalFov, Optional<glm::ivec4> viewport)
    : backend_(std::move(backend)),
      verticalFov_(verticalFov),
      nearPlane_(0.01f),
      farPlane_(100.0f),
      viewport_(std::move(viewport)) {}

ICamera::ICamera(std::shared_ptr<IRenderingBackend> backend, const glm::mat4& projection,
                 Optional<glm::ivec4> viewport)
    : backend_(std::move(backend)), fixedProjection_(true), projection_(projection), viewport_(std::move(viewport)) {}

void ICamera::setPosition(glm::vec3 position) {
  position_ = position;
  updateView();
}

void ICamera::setOrientation(glm::quat orientation) {
  orientation_ = orientation;
  updateView();
}

// The translation acts first, then the orientation as it stands, not inverted, so it is the
// world-to-camera rotation.
void ICamera::updateView() { view_ = glm::mat4_cast(orientation_) * glm::translate(glm::mat4(1.0f), -position_); }

glm::mat4 ICamera::projection(float aspect) const {
  if (fixedProjection_) return projection_;
  if (verticalFov_ > 0 && aspect > 0 && nearPlane_ > 0 && farPlane_ > 0) {
    const float t = std::tan(verticalFov_ / 2.0f);
    glm::mat4 m(0.0f);
    // With a fov of pi/2 and an aspect of 2, t is 1 and the scales are 0.5 and 1.
    m[0][0] = 1.0f / (t * aspect);
    m[1][1] = 1.0f / t;
    m[2][2] = (farPlane_ + nearPlane_) / (farPlane_ - nearPlane_);
    // Copies view z into clip w; after the divide, the near plane lands at -1 and the far plane at
    // 1.
    m[2][3] = 1.0f;
    m[3][2] = -2.0f * farPlane_ * nearPlane_ / (farPlane_ - nearPlane_);
    return m;
  }
  LogStream(LogLevel::Error, "Bad projection: ") << verticalFov_ << " " << aspect << " " << nearPlane_ << " "
                                                 << farPlane_;
  return glm::mat4(1.0f);
}

}  // namespace Quor
