#include "tests/compositor/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int tFailures = 0;

void* Allocate(std::size_t size) {
  if (tFailures > 0) {
    --tFailures;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace QuorTest {
void FailAllocationsOnThisThread(int count) noexcept { tFailures = count; }
}  // namespace QuorTest

// Every unaligned form, so that whatever form allocates, the matching form
// frees (a sanitizer's own forms would take malloc's blocks for foreign).
// The aligned forms stay the library's: they allocate and free as a pair.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
