// The C# binding as an engine's scripts use it: bindings/csharp compiled
// with mcs, its host program run with mono against the built library, the
// compositor and the runtime service. The host program plays the engine
// (IUnityInterfaces, the Direct3D device, a render thread) and checks what
// the scripts see; here the compositor's statistics show that its frames
// arrived.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/QuorSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using QuorTest::QuorSystem;
using QuorTest::RunningProgram;

namespace fs = std::filesystem;

// Generous: the sanitizer builds run the library several times slower.
constexpr auto kStart = 30s;
constexpr auto kRun = 120s;

// An executable on PATH, or an empty path.
fs::path FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// "layer <guid>: shown S: N new, R repeated": a layer whose own frames were shown.
bool ComposedSome(const std::string& line) {
  static const std::regex pattern(R"(layer [0-9A-Za-z-]+: shown [0-9]+: ([0-9]+) new, [0-9]+ repeated)");
  std::smatch match;
  return std::regex_search(line, match, pattern) && std::stol(match[1]) > 0;
}

// The host program built into `dir`, with the dllmap that sends the
// binding's Windows library names to the built Linux libraries.
fs::path CompileHost(const fs::path& mcs, const fs::path& dir) {
  fs::create_directories(dir);
  const fs::path exe = dir / "quor-script-host.exe";
  const fs::path sources = QUOR_CSHARP_DIR;
  // -doc makes a public member without its documentation an error.
  RunningProgram compile(mcs, {"-warnaserror", "-nologo", "-doc:" + (dir / "QuorUnityFuncs.xml").string(),
                               "-out:" + exe.string(),
                               (sources / "QuorUnityFuncs.cs").string(),
                               (sources / "samples" / "QuorEyeDriver.cs").string(),
                               (sources / "host" / "ScriptEngine.cs").string(),
                               (sources / "host" / "ScriptHostMain.cs").string()});
  const int status = compile.wait(kRun);
  if (status != 0) {
    ADD_FAILURE() << "mcs exited " << status << ":\n" << compile.output();
    return {};
  }
  const fs::path lib = QuorTest::BuildDir() / "lib";
  std::ofstream config(exe.string() + ".config");
  config << "<configuration>\n"
         << "  <dllmap dll=\"QuorUnityFuncs\" target=\"" << (lib / "libQuorUnityFuncs.so").string() << "\"/>\n"
         << "  <dllmap dll=\"quor-d3d11\" target=\"" << (lib / "libquor-d3d11.so").string() << "\"/>\n"
         << "</configuration>\n";
  return exe;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The suppressions of Mono's own reports, with those the run already has:
// a sanitizer reads one suppressions file only.
std::string MonoSuppressions(const std::string& options, const fs::path& dir) {
  std::string text = ReadFile(QUOR_MONO_SUPPRESSIONS);
  static const std::regex given(R"((?:^|:)suppressions=([^:]+))");
  std::smatch match;
  if (std::regex_search(options, match, given)) text += "\n" + ReadFile(match[1].str());
  const fs::path file = dir / "sanitizer.supp";
  std::ofstream(file) << text;
  return file.string();
}

// mono with the library's sanitizer runtime preloaded, when it has one (the
// host program takes it out of its environment again for its own children).
std::unique_ptr<RunningProgram> StartMono(const fs::path& mono, const std::vector<std::string>& args,
                                          const fs::path& dir) {
  const std::string runtime = QUOR_SANITIZER_RUNTIME;
  if (runtime.empty()) return std::make_unique<RunningProgram>(mono, args);
  const std::string optionsName = QUOR_SANITIZER_OPTIONS;
  const char* given = std::getenv(optionsName.c_str());
  const std::string options = given ? given : "";
  std::vector<std::pair<std::string, std::string>> extra{
      {"LD_PRELOAD", runtime},
      {optionsName, (options.empty() ? "" : options + ":") + "suppressions=" + MonoSuppressions(options, dir)}};
  // Mono's leaks are matched by name, which needs the slow unwinder through
  // its frames (built without frame pointers).
  if (optionsName == "LSAN_OPTIONS") {
    const char* asan = std::getenv("ASAN_OPTIONS");
    extra.emplace_back("ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") +
                                           "fast_unwind_on_malloc=0");
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const auto& [name, value] : extra) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  auto program = std::make_unique<RunningProgram>(mono, args);
  for (const auto& [name, old] : saved) {
    if (old) {
      setenv(name.c_str(), old->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  return program;
}

TEST(CSharpBinding, MonoHostDrivesTheBaseLayerThroughTheBinding) {
  const fs::path mcs = FindProgram("mcs"), mono = FindProgram("mono");
  if (mcs.empty() || mono.empty()) {
    GTEST_SKIP() << "Mono is not installed (mcs and mono on PATH; ./quor setup installs mono-mcs and mono-runtime)";
  }
  if (!fs::exists(QuorSystem::Program("quor-compositor"))) GTEST_SKIP() << "quor-compositor is not part of this build";

  const fs::path exe = CompileHost(mcs, QuorTest::DriveC() / "csharp");
  ASSERT_FALSE(exe.empty());

  QuorSystem system;
  ASSERT_EQ(system.installRuntime(), 0);
  auto compositor = system.startCompositor();
  auto host = StartMono(mono, {"--debug", exe.string(), "--layout",
                             (QuorTest::BuildDir() / "tests" / "quor_public_header_layout").string(), "--header",
                             QUOR_PUBLIC_HEADER, "--seconds", "3"},
                        exe.parent_path());
  const int status = host->wait(kRun);
  const std::string out = Joined(host->lines());
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("quor-script-host: compositor ready after"), std::string::npos) << out;
  EXPECT_EQ(out.find("check failed"), std::string::npos) << out;

  // The frames the C# host submitted reached the compositor and were shown.
  EXPECT_TRUE(compositor->waitForLine(ComposedSome, kStart)) << Joined(compositor->lines()) << out;

  // The module in Mono logged as in any host: loaded and unloaded once, and
  // the submits of a layer without its eyes (the host's bad input) refused.
  auto& logs = QuorTest::LogCapture::instance();
  const auto records = logs.collect(std::chrono::milliseconds(300));
  int loads = 0, unloads = 0, refused = 0;
  for (const auto& record : records) {
    loads += record.text.find("[QUOR Unity Native] Plugin load...") != std::string::npos;
    unloads += record.text.find("[QUOR Unity Native] Plugin unload...") != std::string::npos;
    refused += record.text.find("[QUOR Native] Error submitting: ") != std::string::npos;
  }
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(unloads, 1);
  EXPECT_GE(refused, 1) << out;
}

}  // namespace
