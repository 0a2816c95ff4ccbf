/*
 * Pairs malloc and free with a locked set of live blocks, so that release frees only what allocate
 * recorded.
 */
#include "AllocationRegistry.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace QuorWin32 {

AllocationRegistry& AllocationRegistry::local() {
  // Never deleted, so it stays usable during static destruction.
  static AllocationRegistry* registry = new AllocationRegistry;
  return *registry;
}

AllocationRegistry& AllocationRegistry::coTask() {
  static AllocationRegistry* registry = new AllocationRegistry;
  return *registry;
}

void* AllocationRegistry::allocate(size_t bytes, bool zero) {
  // A zero-byte block is still a distinct, releasable pointer.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (!block) throw std::bad_alloc();
  if (zero) std::memset(block, 0, bytes);
  try {
    std::lock_guard lock(mutex_);
    live_.insert(block);
  } catch (...) {
    std::free(block);
    throw;
  }
  return block;
}

bool AllocationRegistry::release(void* pointer) {
  {
    std::lock_guard lock(mutex_);
    // Erasing before freeing lets just one of two racing releases succeed, and keeps a reused
    // address from colliding with a stale entry.
    if (live_.erase(pointer) == 0) return false;
  }
  std::free(pointer);
  return true;
}

}  // namespace QuorWin32
