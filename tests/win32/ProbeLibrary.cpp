// A tiny library for the module loading tests. It uses the C library, so
// that its dependencies define symbols (malloc) that are not its exports.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int QuorProbeAnswer() { return 42; }

extern "C" __attribute__((visibility("default"))) void* QuorProbeAllocate(std::size_t bytes) {
  return std::malloc(bytes);
}
