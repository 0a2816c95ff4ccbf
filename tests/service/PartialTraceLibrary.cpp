// Exports three of the trace hooks; the module must warn about the others.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Appends one line per call, such as "logWaitForRenderPose_End 3 1234", which the tests read back
// in call order.
void Record(const char* name, int64_t a, int64_t b) {
  const char* path = std::getenv("QUOR_TEST_TRACE_RECORD");
  if (!path) return;
  // Append mode keeps earlier calls' lines; closing after each call flushes the line before the
  // hook returns.
  std::FILE* file = std::fopen(path, "a");
  if (!file) return;
  if (std::fprintf(file, "%s %" PRId64 " %" PRId64 "\n", name, a, b) < 0) std::perror("partial trace library: write");
  std::fclose(file);
}

}  // namespace

#if defined(_WIN32)
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif
// C linkage keeps the exported name unmangled, so it can be found by name.
EXPORT void logInitialise(int64_t a, int64_t b) { Record("logInitialise", a, b); }
EXPORT void logGetIOD(int64_t a, int64_t b) { Record("logGetIOD", a, b); }
EXPORT void logWaitForRenderPose_End(int64_t a, int64_t b) { Record("logWaitForRenderPose_End", a, b); }
