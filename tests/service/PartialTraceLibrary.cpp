// Exports three of the trace hooks; the module must warn about the others.
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Record(const char* name, int64_t a, int64_t b) {
  const char* path = std::getenv("QUOR_TEST_TRACE_RECORD");
  if (!path) return;
  char line[128];
  int length = std::snprintf(line, sizeof line, "%s %" PRId64 " %" PRId64 "\n", name, a, b);
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, line, size_t(length)) != length) std::perror("partial trace library: write");
  close(fd);
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))
EXPORT void logInitialise(int64_t a, int64_t b) { Record("logInitialise", a, b); }
EXPORT void logGetIOD(int64_t a, int64_t b) { Record("logGetIOD", a, b); }
EXPORT void logWaitForRenderPose_End(int64_t a, int64_t b) { Record("logWaitForRenderPose_End", a, b); }
