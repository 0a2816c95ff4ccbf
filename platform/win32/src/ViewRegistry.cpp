#include "ViewRegistry.h"

namespace QuorWin32 {

ViewRegistry& ViewRegistry::instance() {
  static ViewRegistry* registry = new ViewRegistry;
  return *registry;
}

void ViewRegistry::add(void* address, View view) {
  std::lock_guard lock(mutex_);
  views_.emplace(address, std::move(view));
}

std::optional<ViewRegistry::View> ViewRegistry::remove(const void* address) {
  std::lock_guard lock(mutex_);
  auto it = views_.find(address);
  if (it == views_.end()) return std::nullopt;
  View view = std::move(it->second);
  views_.erase(it);
  return view;
}

std::vector<ViewRegistry::View> ViewRegistry::drain() {
  std::lock_guard lock(mutex_);
  std::vector<View> all;
  for (auto& [address, view] : views_) all.push_back(std::move(view));
  views_.clear();
  return all;
}

}  // namespace QuorWin32
