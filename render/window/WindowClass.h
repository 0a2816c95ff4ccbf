// The one window class of the module and its window procedure.
#pragma once

#include <windows.h>

#include "common/platform/Text.h"

namespace Quor {

class WindowClass {
 public:
  // "quorrbwindowclass".
  static const WString& name();

  // Registers the class on first use (thread-safe). A failed registration
  // throws "RegisterClassEx: " + the system error and is tried again at the
  // next use.
  static void ensureRegistered(HINSTANCE module);

  // WM_NCCREATE keeps the ThreadSharedData of the creation in
  // GWLP_USERDATA; WM_CLOSE sets its quit request and leaves the window
  // alive. Anything escaping it ends the process (context "WindowProc").
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
};

}  // namespace Quor
