// The read-only form of a shared-memory region, used for every region the
// runtime service publishes.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "ipc/SharedMemoryRegion.h"

namespace Quor {

class ConstSharedMemory {
 public:
  // Opens `name` read-only; throws as OpenSharedMemory does.
  ConstSharedMemory(const std::string& name, size_t bytesToMap)
      : region_(OpenSharedMemory(name, bytesToMap, true)) {}

  std::span<const std::byte> view() const noexcept { return region_->view(); }
  size_t size() const noexcept { return region_->size(); }
  const std::string& name() const noexcept { return region_->name(); }
  void CheckSize(size_t required, size_t actual) const { region_->CheckSize(required, actual); }

 private:
  std::unique_ptr<SharedMemoryRegion> region_;  // never null
};

}  // namespace Quor
