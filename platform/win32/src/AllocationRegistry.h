// Memory handed to callers that they release through this layer.
#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace QuorWin32 {

// One registry per allocator family (LocalAlloc, CoTaskMemAlloc), so that a
// pointer that the family did not hand out, or released twice, is refused
// instead of corrupting the heap.
class AllocationRegistry {
 public:
  static AllocationRegistry& local();
  static AllocationRegistry& coTask();

  void* allocate(size_t bytes, bool zero);
  // False for a pointer this registry does not own.
  bool release(void* pointer);

 private:
  std::mutex mutex_;
  std::unordered_set<void*> live_;
};

}  // namespace QuorWin32
