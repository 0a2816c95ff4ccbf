// The exports of the tracing library: one C function per trace hook, each
// taking the hook's two 64-bit arguments. Only these names leave the library
// (quor-trace.map).
#include <array>
#include <cstdint>
#include <string_view>

#include "common/trace/TraceHookNames.h"
#include "tools/trace/TraceWriter.h"

namespace QuorTrace {
namespace {

#define QUOR_TRACE_NAME(name) std::string_view(#name),
constexpr std::array kHookNames = {QUOR_TRACE_HOOKS(QUOR_TRACE_NAME)};
#undef QUOR_TRACE_NAME

constexpr bool IsHookWithSuffix(std::string_view base, std::string_view suffix) {
  for (std::string_view hook : kHookNames)
    if (hook.size() == base.size() + suffix.size() && hook.starts_with(base) && hook.ends_with(suffix)) return true;
  return false;
}

// A hook named X_End closes the span that X (or X_Start) opened; every other
// hook is an instant event.
constexpr Phase PhaseOf(std::string_view name) {
  constexpr std::string_view kEnd = "_End";
  constexpr std::string_view kStart = "_Start";
  if (name.ends_with(kEnd)) return Phase::End;
  if (name.ends_with(kStart)) return Phase::Begin;
  return IsHookWithSuffix(name, kEnd) ? Phase::Begin : Phase::Instant;
}

// Every end has its beginning, so a viewer never sees an unbalanced span.
constexpr bool EndsArePaired() {
  for (std::string_view hook : kHookNames) {
    if (PhaseOf(hook) != Phase::End) continue;
    std::string_view base = hook.substr(0, hook.size() - std::string_view("_End").size());
    if (!IsHookWithSuffix(base, "") && !IsHookWithSuffix(base, "_Start")) return false;
  }
  return true;
}

// The one hook whose arguments mean something: the wait's result (0 no wait,
// the compositor being away; 1 signalled; 3 timed out) and its time. The
// others pass what they were given under neutral names.
struct ArgNames {
  const char* a;
  const char* b;
};
constexpr ArgNames ArgNamesOf(std::string_view name) {
  if (name == "logWaitForRenderPose_End") return {"result", "elapsed_ns"};
  return {"a", "b"};
}

static_assert(kHookNames.size() == 42);
static_assert(EndsArePaired());
static_assert(PhaseOf("logGetIOD") == Phase::Begin && PhaseOf("logGetIOD_End") == Phase::End);
static_assert(PhaseOf("logWaitForRenderPose_Start") == Phase::Begin);
static_assert(PhaseOf("logInitialise") == Phase::Instant && PhaseOf("logGetGazeVectors") == Phase::Begin);

}  // namespace
}  // namespace QuorTrace

#define QUOR_TRACE_EXPORT(name)                                                               \
  extern "C" __attribute__((visibility("default"))) void name(int64_t a, int64_t b) noexcept { \
    static constexpr char kName[] = #name;                                                    \
    static constexpr QuorTrace::Phase kPhase = QuorTrace::PhaseOf(kName);                     \
    static constexpr QuorTrace::ArgNames kArgs = QuorTrace::ArgNamesOf(kName);                \
    QuorTrace::TraceWriter::instance().record(kName, kPhase, kArgs.a, a, kArgs.b, b);         \
  }
QUOR_TRACE_HOOKS(QUOR_TRACE_EXPORT)
#undef QUOR_TRACE_EXPORT

// Runs when the library is unloaded, and at exit for a library that stays
// loaded (as the module keeps it): the file then ends with its bracket.
__attribute__((destructor)) static void CloseTraceFile() { QuorTrace::TraceWriter::instance().close(); }
