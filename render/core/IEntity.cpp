/*
 * Maintains the entity tree: a parent owns its children through shared pointers, and a raw back
 * pointer is cleared when the link ends.
 */
#include "render/core/IEntity.h"

#include <algorithm>

#include "common/errors/ThrowStream.h"

namespace Quor {

IEntity::IEntity(std::shared_ptr<IRenderingBackend> backend)
    : IBase(std::move(backend)), transform_(std::make_unique<EntityTransform>()) {}

IEntity::~IEntity() {
  for (const auto& child : children_) child->parent_ = nullptr;
}

void IEntity::addChild(std::shared_ptr<IEntity> child) {
  if (!child) ThrowStream("Null entity").raise();
  if (child->backend() != backend()) ThrowStream("Backend mismatch for entity").raise();
  // The climb starts at this entity, so adding it to itself is refused too; a cycle would make
  // tree walks endless.
  for (const IEntity* up = this; up != nullptr; up = up->parent_) {
    if (up == child.get()) ThrowStream("Entity cannot be its own descendant").raise();
  }
  // The argument keeps the child alive while its old parent drops it.
  if (child->parent_ != nullptr) child->parent_->removeChild(child.get());
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void IEntity::removeChild(const IEntity* child) {
  auto found = std::find_if(children_.begin(), children_.end(),
                            [child](const std::shared_ptr<IEntity>& entry) { return entry.get() == child; });
  if (found == children_.end()) return;
  (*found)->parent_ = nullptr;
  // May destroy the child, so its parent pointer is cleared first.
  children_.erase(found);
}

}  // namespace Quor
