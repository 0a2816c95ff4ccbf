// Replays what the fuzzers keep in the repository: every file of a target's
// regressions/ (inputs that once crashed it) and corpus/ (its seeds) goes
// through the target's entry point, in a build without libFuzzer. A fault
// that comes back shows here as a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define QUOR_FUZZ_TARGET(name)                                                              \
  extern "C" int name##_TestOneInput(const uint8_t* data, size_t size);                     \
  extern "C" __attribute__((weak)) int name##_Initialize(int* argc, char*** argv);
#include "FuzzTargets.inc"
#undef QUOR_FUZZ_TARGET

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(const uint8_t*, size_t);
using Initialize = int (*)(int*, char***);

// The files of `dir`, in name order; none when it does not exist.
std::vector<fs::path> FilesOf(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& item : fs::directory_iterator(dir)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const std::string& target, Entry entry, Initialize initialize) {
  if (initialize) {
    int argc = 0;
    char** argv = nullptr;
    initialize(&argc, &argv);
  }
  size_t count = 0;
  for (const char* kind : {"regressions", "corpus"}) {
    for (const fs::path& file : FilesOf(fs::path(QUOR_FUZZ_DIR) / kind / target)) {
      SCOPED_TRACE(file.string());
      std::ifstream in(file, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
      ++count;
    }
  }
  // The empty input must be survived too; it also runs a target whose seeds are missing.
  EXPECT_EQ(entry(nullptr, 0), 0);
  EXPECT_GT(count, 0u) << "no seeds or regressions for " << target;
}

}  // namespace

#define QUOR_FUZZ_TARGET(name) \
  TEST(FuzzReplay, name) { Replay(#name, name##_TestOneInput, name##_Initialize); }
#include "FuzzTargets.inc"
#undef QUOR_FUZZ_TARGET
