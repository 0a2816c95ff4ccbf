#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/trace/TraceHookNames.h"
#include "common/trace/TraceHooks.h"
#include "common/trace/TraceModule.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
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

fs::path LibraryFile(const std::string& stem) {
  return QuorTest::DriveC() / "ProgramData" / "QUOR" / (stem + QuorTest::kLibrarySuffix);
}

// Puts the recording library into the common data directory as a new file
// `stem` (.so, .dll) with exactly `mode` (see Portable.h), and returns the
// Windows path that names it as a .dll, which the Win32 layer's loader
// resolves to the .so beside it; nullopt when the system did not keep the
// rights.
std::optional<std::string> InstallLibrary(const std::string& stem, unsigned mode) {
  const fs::path file = LibraryFile(stem);
  fs::create_directories(file.parent_path());
  // A new file: one left by an earlier test process would keep its owner.
  fs::remove(file);
  fs::copy_file(QuorTest::BuiltLibrary("quor-test-partial-trace"), file);
  if (!QuorTest::SetAccess(file, mode)) return std::nullopt;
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
  QuorTest::SetEnv("QUOR_TEST_TRACE_RECORD", RecordFile().string());
}

// The Windows test programs share a drive: a record left by another test
// process must not count.
class TraceHooks : public testing::Test {
 protected:
  void SetUp() override { fs::remove(RecordFile()); }
};

}  // namespace

TEST_F(TraceHooks, TracingOffLoadsNothingAndLogsNothing) {
  QUOR_TEST_IN_FRESH_PROCESS();
  // A library sits at the default path, ready to be loaded by mistake.
  ASSERT_TRUE(InstallLibrary("TraceEventsWinImpl", 0755));
  QuorTest::SetEnv("QUOR_TEST_TRACE_RECORD", RecordFile().string());
  for (int round = 0; round < 3; ++round) CallEveryHook();

  EXPECT_EQ(Quor::TraceModule::instance(), nullptr);
  EXPECT_FALSE(fs::exists(RecordFile()));
  int traceLines = 0;
  for (const auto& record : LogCapture::instance().collect())
    if (record.text.find("QUOR ETW") != std::string::npos || record.text.find("trace function") != std::string::npos)
      ++traceLines;
  EXPECT_EQ(traceLines, 0);
}

TEST_F(TraceHooks, MissingLibraryWarnsOnceForTheProcess) {
  QUOR_TEST_IN_FRESH_PROCESS();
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

TEST_F(TraceHooks, PartialLibraryWarnsOncePerMissingHookAndCallsTheOthers) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const std::string path = InstallLibrary("Partial", 0755).value();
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
enum class Owner { ThisUser, AnotherUser, ThisUserNoAccessList };

struct TrustCase {
  const char* label;
  unsigned mode;        // the file's rights (Portable.h: an access list on Windows)
  Owner owner;
  const char* path;     // how the configuration names the library
  const char* refusal;  // null: the library is loaded
};

void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.label; }

class TraceLibraryTrust : public testing::TestWithParam<TrustCase> {
 protected:
  void SetUp() override { fs::remove(RecordFile()); }
};

TEST_P(TraceLibraryTrust, LoadsOnlyFilesNobodyElseCanWrite) {
  QUOR_TEST_IN_FRESH_PROCESS();
  const TrustCase& c = GetParam();
  if (!InstallLibrary("Traced", c.mode)) GTEST_SKIP() << "this system cannot keep these rights (Wine): see Portable.h";
  const fs::path file = LibraryFile("Traced");
  if (c.owner == Owner::AnotherUser) {
    if (!QuorTest::GiveToAnotherUser(file)) {
      GTEST_SKIP() << "giving a file to another user needs more rights here, or the system keeps no owner (Wine)";
    }
    ASSERT_FALSE(QuorTest::OwnedByThisUser(file));
  } else {
    // What this process copied is its own. On Windows the owner reads as
    // this user or as the Administrators group (Portable.h says when); the
    // check trusts both, so the rights alone decide these cases.
    ASSERT_TRUE(QuorTest::OwnedByThisUser(file));
  }
  if (c.owner == Owner::ThisUserNoAccessList && !QuorTest::RemoveAccessList(file)) {
    GTEST_SKIP() << "this system keeps no file without an access list (Wine): see Portable.h";
  }
  const std::string path = c.path;
  // A bare name is searched for by the loader, so the check cannot know
  // which file would be loaded, even from the directory that holds it.
  if (path.find_first_of("\\/") == std::string::npos) fs::current_path(file.parent_path());
  EnableTracing(path);
  Quor::logInitialise();
  Quor::logInitialise();

  // A refusal is a failure to load like any other, with the reason after
  // the path: filters written for "Unable to load" must see it.
  int refused = 0, loaded = 0;
  for (const auto& record : LogCapture::instance().collect()) {
    if (record.text.rfind("Unable to load QUOR ETW module at " + path + ": ", 0) == 0 && record.level == 'W') {
      ++refused;
      if (c.refusal) {
        EXPECT_NE(record.text.find(c.refusal), std::string::npos) << record.text;
      }
    }
    if (record.text.rfind("Loaded QUOR ETW module at ", 0) == 0) ++loaded;
    EXPECT_EQ(record.text.find("Not loading"), std::string::npos) << record.text;
  }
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

std::vector<TrustCase> TrustCases() {
  std::vector<TrustCase> cases = {
      {"OwnedReadOnly", 0644, Owner::ThisUser, "C:\\ProgramData\\QUOR\\Traced.dll", nullptr},
      {"OwnedPrivate", 0700, Owner::ThisUser, "C:\\ProgramData\\QUOR\\Traced.dll", nullptr},
      {"GroupWritable", 0664, Owner::ThisUser, "C:\\ProgramData\\QUOR\\Traced.dll", "writable by other users"},
      {"OtherWritable", 0646, Owner::ThisUser, "C:\\ProgramData\\QUOR\\Traced.dll", "writable by other users"},
      {"WorldWritable", 0777, Owner::ThisUser, "C:\\ProgramData\\QUOR\\Traced.dll", "writable by other users"},
      // The other spellings of the same file must reach the same check.
      {"ForwardSlashWorldWritable", 0666, Owner::ThisUser, "c:/ProgramData/QUOR/Traced.dll", "writable by other users"},
      {"RelativeName", 0644, Owner::ThisUser, "Traced.dll", "not an absolute path"},
  };
#if defined(_WIN32)
  // A path relative to the current drive depends on the process's state
  // as much as a bare name, and is refused the same way.
  const std::vector<TrustCase> system = {
      {"OtherOwner", 0644, Owner::AnotherUser, "C:\\ProgramData\\QUOR\\Traced.dll",
       "owned by neither this user nor the administrators"},
      {"NoAccessList", 0644, Owner::ThisUserNoAccessList, "C:\\ProgramData\\QUOR\\Traced.dll", "writable by everyone"},
      {"DriveRelative", 0644, Owner::ThisUser, "\\ProgramData\\QUOR\\Traced.dll", "not an absolute path"},
      {"LongPathPrefixWorldWritable", 0666, Owner::ThisUser, "\\\\?\\C:\\ProgramData\\QUOR\\Traced.dll",
       "writable by other users"},
  };
#else
  // The Win32 layer's loader reads "\" as the C: drive and loads NAME.so
  // for a NAME.dll that is not there.
  const std::vector<TrustCase> system = {
      {"OtherOwner", 0644, Owner::AnotherUser, "C:\\ProgramData\\QUOR\\Traced.dll", "owned by user 4242"},
      {"DriveRelativeWorldWritable", 0666, Owner::ThisUser, "\\ProgramData\\QUOR\\Traced.dll",
       "writable by other users"},
      {"SoNameWorldWritable", 0666, Owner::ThisUser, "C:\\ProgramData\\QUOR\\Traced.so", "writable by other users"},
  };
#endif
  cases.insert(cases.end(), system.begin(), system.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, TraceLibraryTrust, testing::ValuesIn(TrustCases()),
                         [](const testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.label); });

TEST_F(TraceHooks, WaitEndAcceptsOnlyKnownResultCodes) {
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
