// The order in which every backend's pass draws a tree of entities, and the
// transforms it draws them with.
#pragma once

#include <cstdint>
#include <functional>

#include <glm/mat4x4.hpp>

namespace Quor {

class IEntity;

// Draws one entity: with `mvp` (the camera's view-projection times the
// transforms from the root down) and `model` (the transforms alone).
using EntityDraw = std::function<void(IEntity& entity, const glm::mat4& mvp, const glm::mat4& model)>;

// Calls `draw` for the root and its descendants, depth first, parents before
// their children. An entity is drawn when it is visible (visibility 0),
// shares a bit of the camera's `layerMask` and has a mesh; its children are
// walked unless it hides them too (visibility 2 and above).
void EntityWalk(IEntity& root, const glm::mat4& viewProjection, uint32_t layerMask, const EntityDraw& draw);

}  // namespace Quor
