#include "tests/compositor/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int tFailures = 0;
}  // namespace

namespace QuorTest {
void FailAllocationsOnThisThread(int count) noexcept { tFailures = count; }
}  // namespace QuorTest

// The other forms of operator new and delete of the standard library end
// in these two (or, for the aligned forms, in their own pair).
void* operator new(std::size_t size) {
  if (tFailures > 0) {
    --tFailures;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
