#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/trace/TraceHookNames.h"
#include "common/trace/TraceHooks.h"
#include "common/trace/TraceModule.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using QuorTest::LogCapture;

namespace {

void CallEveryHook() {
#define QUOR_CALL_HOOK(name) Quor::name();
  QUOR_TRACE_PLAIN_HOOKS(QUOR_CALL_HOOK)
#undef QUOR_CALL_HOOK
  Quor::logWaitForRenderPose_End(0, 0);
}

fs::path RecordFile() { return QuorTest::DriveC() / "trace-calls.txt"; }

// Puts the recording library into the common data directory as `stem`.so
// with exactly `mode`, and returns the Windows path that names it as a
// .dll, which the loader resolves to the .so beside it.
std::string InstallLibrary(const std::string& stem, fs::perms mode) {
  const fs::path dir = QuorTest::DriveC() / "ProgramData" / "QUOR";
  fs::create_directories(dir);
  const fs::path file = dir / (stem + ".so");
  fs::copy_file(QuorTest::BuildDir() / "lib" / "libquor-test-partial-trace.so", file,
                fs::copy_options::overwrite_existing);
  fs::permissions(file, mode, fs::perm_options::replace);
  return "C:\\ProgramData\\QUOR\\" + stem + ".dll";
}

std::vector<std::string> RecordedCalls() {
  std::vector<std::string> calls;
  std::ifstream in(RecordFile());
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

// The configuration must be in place before the first hook: the decision to
// trace is taken once per process.
void EnableTracing(const std::string& path) {
  QuorTest::WriteConfig("ALLOW_TRACE_LOGGING=true\nTRACE_DLL_PATH=" + path + "\n");
  setenv("QUOR_TEST_TRACE_RECORD", RecordFile().c_str(), 1);
}

}  // namespace

TEST(TraceHooks, TracingOffLoadsNothingAndLogsNothing) {
  // A library sits at the default path, ready to be loaded by mistake.
  InstallLibrary("TraceEventsWinImpl", fs::perms(0755));
  setenv("QUOR_TEST_TRACE_RECORD", RecordFile().c_str(), 1);
  for (int round = 0; round < 3; ++round) CallEveryHook();

  EXPECT_EQ(Quor::TraceModule::instance(), nullptr);
  EXPECT_FALSE(fs::exists(RecordFile()));
  int traceLines = 0;
  for (const auto& record : LogCapture::instance().collect())
    if (record.text.find("QUOR ETW") != std::string::npos || record.text.find("trace function") != std::string::npos)
      ++traceLines;
  EXPECT_EQ(traceLines, 0);
}

TEST(TraceHooks, MissingLibraryWarnsOnceForTheProcess) {
  const std::string path = "C:\\ProgramData\\QUOR\\Absent.dll";
  EnableTracing(path);
  std::thread other([] {
    for (int round = 0; round < 3; ++round) CallEveryHook();
  });
  for (int round = 0; round < 3; ++round) CallEveryHook();
  other.join();

  EXPECT_EQ(Quor::TraceModule::instance(), nullptr);
  auto records = LogCapture::instance().collect();
  int loadWarnings = 0, otherTraceLines = 0;
  for (const auto& record : records) {
    if (record.text.rfind("Unable to load QUOR ETW module at " + path + ": ", 0) == 0 && record.level == 'W')
      ++loadWarnings;
    else if (record.text.find("QUOR ETW") != std::string::npos || record.text.find("trace function") != std::string::npos)
      ++otherTraceLines;
  }
  EXPECT_EQ(loadWarnings, 1);
  EXPECT_EQ(otherTraceLines, 0);
}

TEST(TraceHooks, PartialLibraryWarnsOncePerMissingHookAndCallsTheOthers) {
  const std::string path = InstallLibrary("Partial", fs::perms(0755));
  EnableTracing(path);
  CallEveryHook();
  CallEveryHook();
  Quor::logWaitForRenderPose_End(3, 1234);

  ASSERT_NE(Quor::TraceModule::instance(), nullptr);
  EXPECT_EQ(RecordedCalls(), (std::vector<std::string>{
                                 "logInitialise 0 0", "logGetIOD 0 0", "logWaitForRenderPose_End 0 0",
                                 "logInitialise 0 0", "logGetIOD 0 0", "logWaitForRenderPose_End 0 0",
                                 "logWaitForRenderPose_End 3 1234"}));

  const std::string prefix = "Unable to find trace function ";
  std::map<std::string, int> warnings;
  int loaded = 0;
  for (const auto& record : LogCapture::instance().collect()) {
    if (record.text == "Loaded QUOR ETW module at " + path && record.level == 'D') ++loaded;
    if (record.text.rfind(prefix, 0) != 0) continue;
    EXPECT_EQ(record.level, 'W') << record.text;
    ++warnings[record.text.substr(prefix.size(), record.text.find(':') - prefix.size())];
  }
  EXPECT_EQ(loaded, 1);
  std::map<std::string, int> expected;
#define QUOR_EXPECT_WARNING(name) expected[#name] = 1;
  QUOR_TRACE_HOOKS(QUOR_EXPECT_WARNING)
#undef QUOR_EXPECT_WARNING
  expected.erase("logInitialise");
  expected.erase("logGetIOD");
  expected.erase("logWaitForRenderPose_End");
  EXPECT_EQ(warnings, expected);
}

// The configuration file is writable by every local user, so the library it
// names is loaded only from a file that nobody else can have written.
struct TrustCase {
  const char* label;
  unsigned mode;
  bool otherOwner;
  const char* path;     // how the configuration names the library
  const char* refusal;  // null: the library is loaded
};

void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.label; }

class TraceLibraryTrust : public testing::TestWithParam<TrustCase> {};

TEST_P(TraceLibraryTrust, LoadsOnlyFilesNobodyElseCanWrite) {
  const TrustCase& c = GetParam();
  InstallLibrary("Traced", fs::perms(c.mode));
  const fs::path file = QuorTest::DriveC() / "ProgramData" / "QUOR" / "Traced.so";
  if (c.otherOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_EQ(chown(file.c_str(), 4242, 4242), 0);
  }
  const std::string path = c.path;
  // A bare name is searched for by the loader, so the check cannot know
  // which file would be loaded, even from the directory that holds it.
  if (path.find_first_of("\\/") == std::string::npos) {
    ASSERT_EQ(chdir(file.parent_path().c_str()), 0);
  }
  EnableTracing(path);
  Quor::logInitialise();
  Quor::logInitialise();

  int refused = 0, loaded = 0, unableToLoad = 0;
  for (const auto& record : LogCapture::instance().collect()) {
    if (record.text.rfind("Not loading QUOR ETW module at " + path + ": ", 0) == 0 && record.level == 'W') {
      ++refused;
      if (c.refusal) {
        EXPECT_NE(record.text.find(c.refusal), std::string::npos) << record.text;
      }
    }
    if (record.text.rfind("Loaded QUOR ETW module at ", 0) == 0) ++loaded;
    if (record.text.rfind("Unable to load QUOR ETW module at ", 0) == 0) ++unableToLoad;
  }
  EXPECT_EQ(unableToLoad, 0);
  if (c.refusal) {
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(Quor::TraceModule::instance(), nullptr);
    EXPECT_FALSE(fs::exists(RecordFile()));
  } else {
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(RecordedCalls(), (std::vector<std::string>{"logInitialise 0 0", "logInitialise 0 0"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TraceLibraryTrust,
    testing::Values(
        TrustCase{"OwnedReadOnly", 0644, false, "C:\\ProgramData\\QUOR\\Traced.dll", nullptr},
        TrustCase{"OwnedPrivate", 0700, false, "C:\\ProgramData\\QUOR\\Traced.dll", nullptr},
        TrustCase{"GroupWritable", 0664, false, "C:\\ProgramData\\QUOR\\Traced.dll", "writable by other users"},
        TrustCase{"OtherWritable", 0646, false, "C:\\ProgramData\\QUOR\\Traced.dll", "writable by other users"},
        TrustCase{"WorldWritable", 0777, false, "C:\\ProgramData\\QUOR\\Traced.dll", "writable by other users"},
        TrustCase{"OtherOwner", 0644, true, "C:\\ProgramData\\QUOR\\Traced.dll", "owned by user 4242"},
        // The other spellings of the same file must reach the same check.
        TrustCase{"DriveRelativeWorldWritable", 0666, false, "\\ProgramData\\QUOR\\Traced.dll", "writable by other users"},
        TrustCase{"ForwardSlashWorldWritable", 0666, false, "c:/ProgramData/QUOR/Traced.dll", "writable by other users"},
        TrustCase{"SoNameWorldWritable", 0666, false, "C:\\ProgramData\\QUOR\\Traced.so", "writable by other users"},
        TrustCase{"RelativeName", 0644, false, "Traced.dll", "not an absolute path"}),
    [](const testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.label); });

TEST(TraceHooks, WaitEndAcceptsOnlyKnownResultCodes) {
  for (int result : {0, 1, 2, 3, 4}) EXPECT_NO_THROW(Quor::logWaitForRenderPose_End(result, 10)) << result;
  for (int result : {5, -1, 1000}) {
    try {
      Quor::logWaitForRenderPose_End(result, 10);
      ADD_FAILURE() << "no exception for " << result;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Invalid wait result: " + std::to_string(result));
    }
  }
}
