// The optional tracing library, loaded once per process when
// ALLOW_TRACE_LOGGING is set, and the lookup of its hook functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

#include "common/platform/Exclusive.h"

namespace Quor {

class TraceModule {
 public:
  using Function = void (*)(int64_t, int64_t);

  // The process's tracing library, or null when tracing is off or the
  // library could not (or must not) be loaded. Decided at the first call,
  // under thread-safe one-time initialisation, and final for the process:
  // after that a call costs one check of the initialised static.
  static TraceModule* instance() noexcept {
    static TraceModule* const module = load();
    return module;
  }

  // Calls the library's export `name` with (a, b) outside of any lock. The
  // first call of a name looks the export up; a missing one is logged once
  // and later calls return at once. `name` must have static storage: the
  // table is keyed by the address of the text.
  void call(const char* name, int64_t a, int64_t b) noexcept;

  TraceModule(const TraceModule&) = delete;
  TraceModule& operator=(const TraceModule&) = delete;

 private:
  explicit TraceModule(HMODULE module) noexcept : module_(module) {}
  // Never destroyed, and the library never freed: a hook may run on another
  // thread while the process exits.
  ~TraceModule() = default;

  static TraceModule* load() noexcept;

  HMODULE module_;
  // Null entries are hooks that the library does not export. Held only for
  // the lookup, never while a hook function runs.
  Exclusive<std::map<const char*, Function>> functions_;
};

// The hooks' forwarding: one check when tracing is off.
inline void CallTraceHook(const char* name, int64_t a, int64_t b) noexcept {
  if (TraceModule* module = TraceModule::instance()) module->call(name, a, b);
}

}  // namespace Quor
