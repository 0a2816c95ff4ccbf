#include "common/trace/TraceHooks.h"

#include "common/errors/ThrowStream.h"
#include "common/trace/TraceHookNames.h"
#include "common/trace/TraceModule.h"

namespace Quor {

// Each hook's name is a static array: the module's table is keyed by its
// address, which must be the same at every call.
#define QUOR_DEFINE_PLAIN_HOOK(name)         \
  void name() {                              \
    static constexpr char kName[] = #name;   \
    CallTraceHook(kName, 0, 0);              \
  }
QUOR_TRACE_PLAIN_HOOKS(QUOR_DEFINE_PLAIN_HOOK)
#undef QUOR_DEFINE_PLAIN_HOOK

void logWaitForRenderPose_End(int result, int64_t elapsedNs) {
  if (result < 0 || result > 4) (ThrowStream("Invalid wait result: ") << result).raise();
  static constexpr char kName[] = "logWaitForRenderPose_End";
  CallTraceHook(kName, result, elapsedNs);
}

}  // namespace Quor
