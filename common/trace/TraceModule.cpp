#include "common/trace/TraceModule.h"

#include <string>

#include "common/config/Config.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/errors/LastError.h"
#include "common/logging/LogStream.h"
#include "common/platform/SysVal.h"
#include "common/platform/Text.h"
#include "common/trace/TraceLibraryTrust.h"

namespace Quor {
namespace {

constexpr bool kDefaultAllowTraceLogging = false;
constexpr const char* kDefaultTraceDllPath = "C:\\ProgramData\\QUOR\\TraceEventsWinImpl.dll";

}  // namespace

TraceModule* TraceModule::load() noexcept {
  std::string path;
  try {
    if (!GetConfigBool(ConfigKeys::ALLOW_TRACE_LOGGING, [] { return kDefaultAllowTraceLogging; })) return nullptr;
    path = GetConfigString(ConfigKeys::TRACE_DLL_PATH, [] { return std::string(kDefaultTraceDllPath); });
    if (Optional<std::string> problem = TraceLibraryTrustProblem(path)) {
      // The prefix of every failure to load, so that one log filter finds
      // refusals too; the reason after the path tells them apart.
      LogStream(LogLevel::Warning, "Unable to load QUOR ETW module at ") << path << ": " << *problem;
      return nullptr;
    }
    const WString widePath = Utf8ToWide(path);
    auto loaded = SysCall(HMODULE(nullptr), LoadLibraryW, widePath.c_str());
    if (loaded.hasError()) {
      LogStream(LogLevel::Warning, "Unable to load QUOR ETW module at ") << path << ": " << loaded.error();
      return nullptr;
    }
    LogStream(LogLevel::Debug, "Loaded QUOR ETW module at ") << path;
    return new TraceModule(loaded.value());
  } catch (...) {
    // A path that does not convert, or no memory: tracing stays off, as for
    // a library that cannot be loaded.
    LogStream(LogLevel::Warning, "Unable to load QUOR ETW module at ") << path << ": " << CurrentExceptionText();
    return nullptr;
  }
}

void TraceModule::call(const char* name, int64_t a, int64_t b) noexcept {
  Function function = nullptr;
  LastError missing;
  try {
    auto functions = functions_.lock();
    auto [entry, added] = functions->try_emplace(name, nullptr);
    if (added) {
      auto found = SysCall(FARPROC(nullptr), GetProcAddress, module_, name);
      if (found.hasError()) {
        missing = found.error();
      } else {
        // FARPROC is the loader's generic function type; the export's real
        // type is the hook signature. The detour through void(*)() is the
        // conversion the compiler accepts without a warning.
        entry->second = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found.value()));
      }
    }
    function = entry->second;
  } catch (...) {
    return;  // no memory for the table: this event is lost
  }
  // Logged with the lock released: the log sink must never wait on it.
  if (missing.hasValue) LogStream(LogLevel::Warning, "Unable to find trace function ") << name << ": " << missing;
  if (function) function(a, b);
}

}  // namespace Quor
