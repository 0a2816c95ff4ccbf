/*
 * Loads the built trace library with dlopen, calls its hooks by name and parses the JSON file it
 * leaves, checking phases, arguments, time order and span nesting. The fixture, the phase rule and
 * the export check take their hook names from the same macro list. The fixture's tests set or
 * clear QUOR_TRACE_FILE before load(), make their calls and look at the file only after unload(),
 * because unloading completes it. The per-thread lists hold pointers into the parsed tree, so the
 * tree must outlive them.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/trace/TraceHookNames.h"
#include "tests/support/TestEnvironment.h"
#include "tests/trace/MiniJson.h"

namespace fs = std::filesystem;
using QuorTest::JsonValue;

namespace {

using Hook = void (*)(int64_t, int64_t);

// Applies a stringizing macro to each entry of QUOR_TRACE_HOOKS; the comma inside the macro turns
// the result into an initializer list. The vector is built once, on first use, and the reference
// stays good for the whole run.
const std::vector<std::string>& HookNames() {
#define QUOR_HOOK_NAME(name) #name,
  static const std::vector<std::string> names = {QUOR_TRACE_HOOKS(QUOR_HOOK_NAME)};
#undef QUOR_HOOK_NAME
  return names;
}

fs::path LibraryPath() { return QuorTest::BuildDir() / "lib" / "libquor-trace.so"; }

// A file that cannot be opened gives an empty string, not an error, so callers have to judge the
// text itself.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The library as the module uses it: loaded by path, hooks found by name.
class TraceLibrary : public testing::Test {
 protected:
  // unload() clears the handle, so this closes the library only for a test that ended without
  // unloading it.
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }

  void load() {
    // RTLD_NOW makes an unresolved symbol fail here and not at the first hook call. RTLD_LOCAL
    // keeps the library's symbols out of global lookup, so the hooks are reached through this
    // handle.
    handle_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    for (const std::string& name : HookNames()) {
      void* symbol = dlsym(handle_, name.c_str());
      ASSERT_NE(symbol, nullptr) << name;
      hooks_[name] = reinterpret_cast<Hook>(symbol);
    }
  }

  // Unloading closes the file, as the end of the process does.
  void unload() {
    // hooks_ keeps its old addresses, so call() must not follow this without another load().
    ASSERT_EQ(dlclose(handle_), 0) << dlerror();
    handle_ = nullptr;
  }

  // at() throws for a name that was not loaded, where operator[] would insert a null pointer and
  // call it.
  void call(const std::string& name, int64_t a = 0, int64_t b = 0) { hooks_.at(name)(a, b); }

  void* handle_ = nullptr;
  std::map<std::string, Hook> hooks_;
};

// What a viewer expects of each hook, worked out here independently of the
// library: X_End ends a span, X (with an X_End) and X_Start begin one.
char ExpectedPhase(const std::string& name) {
  auto endsWith = [&](const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (endsWith("_End")) return 'E';
  if (endsWith("_Start")) return 'B';
  // A plain name begins a span only if the list also holds its _End form: logGetIOD gives 'B'
  // because logGetIOD_End exists, while logInitialise falls through to 'i'.
  for (const std::string& hook : HookNames())
    if (hook == name + "_End") return 'B';
  return 'i';
}

// Gives both ends of a span one key: logWaitForRenderPose_Start and logWaitForRenderPose_End both
// become logWaitForRenderPose, and a plain beginning such as logGetIOD is already its own key.
std::string SpanName(const std::string& name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, "_End") == 0) return name.substr(0, name.size() - 4);
  if (name.size() > 6 && name.compare(name.size() - 6, 6, "_Start") == 0) return name.substr(0, name.size() - 6);
  return name;
}

// The events point into the tree given to CheckTrace and own nothing. Metadata records set the
// name and are not listed.
struct ThreadTrace {
  std::string threadName;
  std::vector<const JsonValue*> events;  // in file order
};

// Checks every event's fields and each thread's spans; returns the events by
// thread id.
std::map<int, ThreadTrace> CheckTrace(const JsonValue& root) {
  std::map<int, ThreadTrace> threads;
  EXPECT_EQ(root.kind, JsonValue::Kind::Array);
  for (const JsonValue& event : root.array) {
    const JsonValue* ph = event.find("ph");
    const JsonValue* tid = event.find("tid");
    const JsonValue* pid = event.find("pid");
    const JsonValue* name = event.find("name");
    const JsonValue* args = event.find("args");
    // The checks below dereference these five fields, so an event lacking one is reported and
    // skipped.
    if (!ph || !tid || !pid || !name || !args) {
      ADD_FAILURE() << "event without ph, tid, pid, name or args";
      continue;
    }
    EXPECT_EQ(pid->number, double(getpid()));
    ThreadTrace& thread = threads[int(tid->number)];
    // Metadata is no hook call: it must stay out of the phase check and out of the event counts
    // the tests compare.
    if (ph->string == "M") {
      if (name->string == "thread_name") thread.threadName = args->find("name")->string;
      continue;
    }
    EXPECT_EQ(ph->string, std::string(1, ExpectedPhase(name->string))) << name->string;
    EXPECT_EQ(event.find("ts")->kind, JsonValue::Kind::Number);
    // The wait's arguments are named for what they are, the others neutrally.
    const bool wait = name->string == "logWaitForRenderPose_End";
    for (const char* arg : {wait ? "result" : "a", wait ? "elapsed_ns" : "b"}) {
      const JsonValue* value = args->find(arg);
      EXPECT_TRUE(value && value->kind == JsonValue::Kind::Number) << name->string << " " << arg;
    }
    if (ph->string == "i") {
      EXPECT_EQ(event.find("s")->string, "t");
    }
    thread.events.push_back(&event);
  }
  // Replays each thread against a stack of open spans. For logGetGazeVectors, logGetGazeVector and
  // then their two ends, the inner span must be popped first, and the stack must be empty at the
  // end.
  for (auto& [tid, thread] : threads) {
    std::vector<std::string> open;
    double lastTs = 0;
    for (const JsonValue* event : thread.events) {
      const std::string& name = event->find("name")->string;
      const std::string& ph = event->find("ph")->string;
      const double ts = event->find("ts")->number;
      // Equal stamps pass, since two calls may fall in one clock step. No order is asked between
      // threads.
      EXPECT_GE(ts, lastTs) << name << " on thread " << tid;
      lastTs = ts;
      if (ph == "B") open.push_back(SpanName(name));
      if (ph == "E") {
        EXPECT_FALSE(open.empty()) << name << " ends nothing on thread " << tid;
        // EXPECT_FALSE does not leave the loop, and back() on an empty vector is undefined.
        if (open.empty()) continue;
        EXPECT_EQ(open.back(), SpanName(name)) << "on thread " << tid;
        open.pop_back();
      }
    }
    EXPECT_TRUE(open.empty()) << open.size() << " spans left open on thread " << tid;
  }
  return threads;
}

// Two threads of 600 rounds with seven calls each make 8400 events, enough to pass the 64 KiB the
// test demands.
constexpr int kRounds = 600;

void RenderLikeWork(const std::map<std::string, Hook>* hooks, const char* threadName, int* tid) {
  // Linux allows 15 characters and a terminator, so a longer name would be refused and the name
  // check would fail.
  pthread_setname_np(pthread_self(), threadName);
  *tid = gettid();
  for (int i = 0; i < kRounds; ++i) {
    hooks->at("logGetGazeVectors")(0, 0);
    hooks->at("logGetGazeVector")(0, 0);
    hooks->at("logGetGazeVector_End")(0, 0);
    hooks->at("logGetGazeVectors_End")(0, 0);
    // The round number and its negative let the reader check order and sign.
    hooks->at("logClientSubmit")(i, -i);
    hooks->at("logWaitForRenderPose_Start")(0, 0);
    hooks->at("logWaitForRenderPose_End")(1, 1000 + i);
  }
}

}  // namespace

TEST_F(TraceLibrary, TwoThreadsWriteOneValidFileWithBalancedSpans) {
  const fs::path file = QuorTest::DriveC() / "trace.json";
  setenv("QUOR_TRACE_FILE", file.c_str(), 1);
  load();
  // A double cannot hold both extremes exactly (the maximum rounds up to 2^63), so they are looked
  // up in the raw text below and not in the parsed tree.
  call("logInitialise", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  int tidA = 0, tidB = 0;
  std::thread a(RenderLikeWork, &hooks_, "TraceWorkerA", &tidA);
  std::thread b(RenderLikeWork, &hooks_, "TraceWorkerB", &tidB);
  // Both threads must be done before unload(), or they would run code that is no longer mapped.
  a.join();
  b.join();
  unload();

  const std::string text = ReadFile(file);
  ASSERT_GT(text.size(), 64u * 1024) << "the buffer was never flushed part way";
  EXPECT_EQ(text.substr(text.size() - 2), "]\n");
  EXPECT_NE(text.find("\"args\":{\"a\":-9223372036854775808,\"b\":9223372036854775807}"), std::string::npos);
  JsonValue root;
  ASSERT_NO_THROW(root = QuorTest::ParseJson(text));
  std::map<int, ThreadTrace> threads = CheckTrace(root);

  for (auto [tid, name] : {std::pair{tidA, "TraceWorkerA"}, std::pair{tidB, "TraceWorkerB"}}) {
    const ThreadTrace& thread = threads[tid];
    EXPECT_EQ(thread.threadName, name);
    ASSERT_EQ(thread.events.size(), size_t(7 * kRounds)) << name;
    // Each round submits before its wait ends, so one counter serves both checks: round 5 expects
    // 5 and -5, then 1000 + 5, and only then moves to 6.
    int round = 0;
    for (const JsonValue* event : thread.events) {
      const std::string& hook = event->find("name")->string;
      const JsonValue& args = *event->find("args");
      if (hook == "logClientSubmit") {
        EXPECT_EQ(args.find("a")->number, round);
        EXPECT_EQ(args.find("b")->number, -round);
      }
      if (hook == "logWaitForRenderPose_End") {
        EXPECT_EQ(args.find("result")->number, 1);
        EXPECT_EQ(args.find("elapsed_ns")->number, 1000 + round);
        ++round;
      }
    }
    EXPECT_EQ(round, kRounds);
  }
}

TEST_F(TraceLibrary, DefaultFileIsNamedAfterTheProcessInTheWorkingDirectory) {
  // An earlier test in the same process may have left the variable set.
  unsetenv("QUOR_TRACE_FILE");
  ASSERT_EQ(chdir(QuorTest::DriveC().c_str()), 0);
  load();
  call("logInitialise", 7, 8);
  call("logGetIOD");
  call("logGetIOD_End");
  unload();

  const fs::path file = QuorTest::DriveC() / ("quor-trace-" + std::to_string(getpid()) + ".json");
  ASSERT_TRUE(fs::exists(file));
  JsonValue root;
  ASSERT_NO_THROW(root = QuorTest::ParseJson(ReadFile(file)));
  // Flattening each event to "name phase a b" lets one comparison cover order, phases and
  // arguments.
  std::vector<std::string> seen;
  for (const auto& [tid, thread] : CheckTrace(root))
    for (const JsonValue* event : thread.events)
      seen.push_back(event->find("name")->string + " " + event->find("ph")->string + " " +
                     std::to_string(int(event->find("args")->find("a")->number)) + " " +
                     std::to_string(int(event->find("args")->find("b")->number)));
  EXPECT_EQ(seen, (std::vector<std::string>{"logInitialise i 7 8", "logGetIOD B 0 0", "logGetIOD_End E 0 0"}));
}

TEST_F(TraceLibrary, AnUnwritableFileLosesTheEventsButNotTheProcess) {
  // The parent directory does not exist, so the file cannot be created by opening it.
  const fs::path file = QuorTest::DriveC() / "no-such-directory" / "trace.json";
  setenv("QUOR_TRACE_FILE", file.c_str(), 1);
  load();
  for (const std::string& name : HookNames()) call(name);
  unload();
  EXPECT_FALSE(fs::exists(file));
}

TEST(TraceLibraryExports, ExactlyTheHooks) {
  FILE* pipe = popen(("nm -D --defined-only " + LibraryPath().string() + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    // Lines with fewer than three fields are dropped.
    std::string address, type, name;
    if (fields >> address >> type >> name) exported.insert(name);
  }
  // A failed nm with no output skips the test; a failure that still printed symbols goes on to the
  // comparison.
  if (pclose(pipe) != 0 && exported.empty()) GTEST_SKIP() << "nm is not available";
  // Set equality catches a missing hook as well as an extra symbol that leaked out.
  EXPECT_EQ(exported, std::set<std::string>(HookNames().begin(), HookNames().end()));
}
