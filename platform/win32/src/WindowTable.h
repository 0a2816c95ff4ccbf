// The process's windows and their device contexts.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "WideText.h"

namespace QuorWin32 {

struct WindowRecord {
  HWND hwnd = nullptr;
  HDC dc = nullptr;  // one per window, for its whole life (as with CS_OWNDC)
  DWORD threadId = 0;
  WideString className;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};     // the outer rectangle, in screen coordinates
  LONG clientWidth = 0;
  LONG clientHeight = 0;
  int pixelFormat = 0;
  bool destroying = false;
};

// Thread-safe. The table's lock is never held while a window procedure runs,
// and never together with a message queue's lock.
class WindowTable {
 public:
  static WindowTable& instance();

  // Enters the window, giving it its handle and device context.
  HWND add(WindowRecord record);

  // Runs `f` on the record under the lock; ERROR_INVALID_WINDOW_HANDLE when
  // there is no such window.
  template <class F>
  auto withWindow(HWND hwnd, F&& f) {
    std::lock_guard lock(mutex_);
    return f(get(hwnd));
  }
  // The same for the window of a device context; ERROR_INVALID_HANDLE when
  // the context belongs to no window.
  template <class F>
  auto withDc(HDC dc, F&& f) {
    std::lock_guard lock(mutex_);
    return f(getDc(dc));
  }

  bool exists(HWND hwnd) const;

  // Removes a window; returns false if it was not there (any more).
  bool remove(HWND hwnd);

  // A thread ended: its windows go, without messages, as on Windows.
  void destroyThreadWindows(DWORD threadId);

 private:
  WindowRecord& get(HWND hwnd);
  WindowRecord& getDc(HDC dc);

  mutable std::mutex mutex_;
  std::map<HWND, std::unique_ptr<WindowRecord>> windows_;
  std::map<HDC, HWND> dcs_;
  uintptr_t nextHandle_ = 0x10010;   // even values, never reused
  uintptr_t nextDc_ = 0x01010000;    // multiples of 4, never reused
};

}  // namespace QuorWin32
