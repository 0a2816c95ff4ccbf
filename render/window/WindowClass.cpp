#include "render/window/WindowClass.h"

#include "common/errors/ErrorChecks.h"
#include "common/errors/LastError.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/window/ThreadSharedData.h"

namespace Quor {

namespace {

ATOM Register(HINSTANCE module) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof(WNDCLASSEXW);
  description.style = CS_HREDRAW | CS_VREDRAW;
  description.lpfnWndProc = &WindowClass::procedure;
  description.hInstance = module;
  description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // COLOR_WINDOW (5) as a brush value, without the usual + 1.
  description.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
  description.lpszClassName = WindowClass::name().c_str();
  ATOM atom = RegisterClassExW(&description);
  if (!atom) (ThrowStream("RegisterClassEx: ") << LastError::Capture()).raise();
  return atom;
}

ThreadSharedData* SharedDataOf(HWND hwnd) {
  auto* shared = reinterpret_cast<ThreadSharedData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!shared || shared->tag != ThreadSharedData::kTag) {
    ThrowStream("Unable to get shared data pointer in window func").raise();
  }
  return shared;
}

}  // namespace

const WString& WindowClass::name() {
  static const WString text = Utf8ToWide("quorrbwindowclass");
  return text;
}

void WindowClass::ensureRegistered(HINSTANCE module) {
  // A static whose initialisation throws is initialised again next time.
  [[maybe_unused]] static const ATOM atom = Register(module);
}

LRESULT CALLBACK WindowClass::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    switch (message) {
      case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetLastError(0);
        if (SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams)) == 0) {
          LastError error = LastError::Capture();
          if (error.code != 0) (ThrowStream("SetWindowLongPtr: ") << error).raise();
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
      }
      case WM_CLOSE: {
        ThreadSharedData* shared = SharedDataOf(hwnd);
        LogStream(LogLevel::Debug, "Window quit requested");
        shared->quitRequested.exchange(1);
        return 0;
      }
      default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
  } catch (...) {
    FatalError("WindowProc");
  }
}

}  // namespace Quor
