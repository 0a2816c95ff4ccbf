#include "HandleTable.h"

#include <algorithm>

#include "Win32Error.h"

namespace QuorWin32 {

HandleTable& HandleTable::instance() {
  // Never destroyed: other libraries' destructors may close handles late.
  static HandleTable* table = new HandleTable;
  return *table;
}

HANDLE HandleTable::add(std::shared_ptr<KernelObject> object) {
  std::lock_guard lock(mutex_);
  uintptr_t value = next_;
  next_ += 4;
  objects_.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTable::get(HANDLE handle, std::initializer_list<ObjectKind> kinds) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
  if (it == objects_.end() || std::find(kinds.begin(), kinds.end(), it->second->kind()) == kinds.end()) {
    Fail(ERROR_INVALID_HANDLE);
  }
  return it->second;
}

std::shared_ptr<KernelObject> HandleTable::remove(HANDLE handle, std::initializer_list<ObjectKind> kinds) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
  if (it == objects_.end() || std::find(kinds.begin(), kinds.end(), it->second->kind()) == kinds.end()) {
    Fail(ERROR_INVALID_HANDLE);
  }
  auto object = std::move(it->second);
  objects_.erase(it);
  return object;
}

std::vector<std::shared_ptr<KernelObject>> HandleTable::drain() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<KernelObject>> all;
  all.reserve(objects_.size());
  for (auto& [value, object] : objects_) all.push_back(std::move(object));
  objects_.clear();
  return all;
}

}  // namespace QuorWin32
