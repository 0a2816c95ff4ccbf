// What a Win32Window and its thread share. The window's GWLP_USERDATA holds
// a pointer to it; the tag tells the window procedure that the pointer is
// one of these.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Quor {

struct ThreadSharedData {
  static constexpr uint32_t kTag = 0x51574E44;  // "QWND"

  std::atomic<int32_t> quitRequested{0};
  uint32_t tag = kTag;
  // Held by the window thread while it handles a mouse message.
  std::mutex mutex;
  // Set by the window thread when its loop is over (the window is then gone
  // or going), so the owner does not take a failing quit request for a fault.
  std::atomic<bool> loopEnded{false};
};

}  // namespace Quor
