// The process's rendering contexts by handle, and which one is current on
// each thread. A context is current on one thread at a time.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "GlContext.h"

namespace QuorGl {

class ContextRegistry {
 public:
  static ContextRegistry& instance() noexcept;

  // These fail with a Win32 code (WglFailure), as their exports do.
  HGLRC create(HDC dc);
  void destroy(HGLRC handle);
  void makeCurrent(HDC dc, HGLRC handle);

  HGLRC current() const noexcept;
  HDC currentDc() const noexcept;
  // The calling thread's context, or null.
  std::shared_ptr<GlContext> currentContext() const;

  // The calling thread ends: its context becomes free for other threads.
  void threadEnds() noexcept;

 private:
  ContextRegistry() = default;
  void releaseCurrentLocked() noexcept;

  mutable std::mutex mutex_;
  std::unordered_map<HGLRC, std::shared_ptr<GlContext>> contexts_;
  // Handles are never reused, so a stale one fails as invalid.
  uintptr_t nextHandle_ = 0x10000;
};

}  // namespace QuorGl
