/*
 * Walks an entity tree by recursion, carrying two running products down: one starts at the
 * identity, the other at the camera's view-projection.
 */
#include "render/core/EntityWalk.h"

#include "render/core/IEntity.h"

namespace Quor {
namespace {

void Walk(IEntity& entity, const glm::mat4& parent, const glm::mat4& viewProjection, uint32_t layerMask,
          const EntityDraw& draw) {
  const glm::mat4& local = entity.transform().model();
  const glm::mat4 model = parent * local;
  const glm::mat4 mvp = viewProjection * local;
  if (entity.visibility() == 0 && (entity.layerMask() & layerMask) != 0 && entity.mesh()) draw(entity, mvp, model);
  // Tested apart from the draw: an entity with visibility 1, or without a mesh, still places its
  // children.
  if (entity.visibility() < 2) {
    for (const auto& child : entity.children()) Walk(*child, model, mvp, layerMask, draw);
  }
}

}  // namespace

void EntityWalk(IEntity& root, const glm::mat4& viewProjection, uint32_t layerMask, const EntityDraw& draw) {
  Walk(root, glm::mat4(1.0f), viewProjection, layerMask, draw);
}

}  // namespace Quor
