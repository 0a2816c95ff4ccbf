// Something drawn: a mesh with a texture, a colour and a shader kind, placed
// by its transform, with children drawn after it under the same camera.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "render/core/EntityTransform.h"
#include "render/core/IBase.h"
#include "render/core/Shader.h"

namespace Quor {

class IMesh;
class ITexture;

class IEntity : public IBase {
 public:
  explicit IEntity(std::shared_ptr<IRenderingBackend> backend);
  // Children's parent pointers are cleared.
  virtual ~IEntity();
  IEntity(const IEntity&) = delete;
  IEntity& operator=(const IEntity&) = delete;

  void setTexture(std::shared_ptr<ITexture> texture) { texture_ = std::move(texture); }
  void setMesh(std::shared_ptr<IMesh> mesh) { mesh_ = std::move(mesh); }
  void setShader(Shader shader) noexcept { shader_ = shader; }
  void setColor(glm::vec4 color) noexcept { color_ = color; }
  void setName(std::string name) { name_ = std::move(name); }
  void setLayerMask(uint32_t mask) noexcept { layerMask_ = mask; }
  // 0 draws the entity and its children, 1 only the children, more nothing.
  void setVisibility(int32_t visibility) noexcept { visibility_ = visibility; }
  // 0 opaque, 1 alpha blending (source alpha, one minus source alpha).
  void setBlendMode(int32_t mode) noexcept { blendMode_ = mode; }

  // Takes the child from its previous parent.
  void addChild(std::shared_ptr<IEntity> child);
  void removeChild(const IEntity* child);

  const std::shared_ptr<ITexture>& texture() const noexcept { return texture_; }
  const std::shared_ptr<IMesh>& mesh() const noexcept { return mesh_; }
  Shader shader() const noexcept { return shader_; }
  glm::vec4 color() const noexcept { return color_; }
  const std::string& name() const noexcept { return name_; }
  uint32_t layerMask() const noexcept { return layerMask_; }
  int32_t visibility() const noexcept { return visibility_; }
  int32_t blendMode() const noexcept { return blendMode_; }
  IEntity* parent() const noexcept { return parent_; }
  const std::vector<std::shared_ptr<IEntity>>& children() const noexcept { return children_; }
  EntityTransform& transform() noexcept { return *transform_; }
  const EntityTransform& transform() const noexcept { return *transform_; }

 private:
  std::string name_;
  uint32_t layerMask_ = 0xFFFFFFFFu;
  std::shared_ptr<ITexture> texture_;
  glm::vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
  Shader shader_ = Shader::PureTexture;
  std::shared_ptr<IMesh> mesh_;
  std::unique_ptr<EntityTransform> transform_;
  IEntity* parent_ = nullptr;
  std::vector<std::shared_ptr<IEntity>> children_;
  int32_t visibility_ = 0;
  int32_t blendMode_ = 0;
};

}  // namespace Quor
