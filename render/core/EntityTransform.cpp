/*
 * Keeps a cached model matrix in step with its parts: each setter stores its value and rebuilds
 * the matrix at once, so reading it costs no arithmetic.
 */
#include "render/core/EntityTransform.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quor {

void EntityTransform::setPosition(glm::vec3 position) {
  position_ = position;
  update();
}
void EntityTransform::setAngles(glm::vec3 angles) {
  // While the quaternion is in use, new angles are kept but do not affect the matrix.
  angles_ = angles;
  update();
}
void EntityTransform::setScale(glm::vec3 scale) {
  scale_ = scale;
  update();
}
void EntityTransform::setOrientation(glm::quat orientation) {
  orientation_ = orientation;
  useQuaternion_ = true;
  update();
}
void EntityTransform::setUseQuaternion(bool use) {
  useQuaternion_ = use;
  update();
}

void EntityTransform::update() {
  const glm::mat4 identity(1.0f);
  glm::mat4 rotation;
  if (useQuaternion_) {
    rotation = glm::mat4_cast(orientation_);
  } else {
    // With column vectors, a vertex is turned about Z first, then Y, then X.
    rotation = glm::rotate(identity, angles_.x, glm::vec3(1, 0, 0)) *
               glm::rotate(identity, angles_.y, glm::vec3(0, 1, 0)) *
               glm::rotate(identity, angles_.z, glm::vec3(0, 0, 1));
  }
  model_ = glm::translate(identity, position_) * rotation * glm::scale(identity, scale_);
}

}  // namespace Quor
