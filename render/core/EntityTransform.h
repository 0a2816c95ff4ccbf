// An entity's placement: model = translation(position) * rotation * scale,
// the rotation from the quaternion when useQuaternion is set, else about X,
// then Y, then Z by the angles (radians).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Quor {

class EntityTransform {
 public:
  void setPosition(glm::vec3 position);
  void setAngles(glm::vec3 angles);
  void setScale(glm::vec3 scale);
  // Also makes the quaternion the rotation.
  void setOrientation(glm::quat orientation);
  void setUseQuaternion(bool use);

  glm::vec3 position() const noexcept { return position_; }
  glm::vec3 angles() const noexcept { return angles_; }
  glm::vec3 scale() const noexcept { return scale_; }
  glm::quat orientation() const noexcept { return orientation_; }
  bool useQuaternion() const noexcept { return useQuaternion_; }
  const glm::mat4& model() const noexcept { return model_; }

 private:
  void update();

  glm::vec3 position_{0.0f};
  glm::vec3 angles_{0.0f};
  glm::vec3 scale_{1.0f};
  glm::quat orientation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::mat4 model_{1.0f};
  bool useQuaternion_ = false;
};

}  // namespace Quor
