#include "render/window/Win32Window.h"

#include <shellapi.h>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ErrorChecks.h"
#include "common/errors/LastError.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Text.h"
#include "common/platform/ThreadName.h"
#include "render/window/WindowClass.h"

namespace Quor {

Win32Window::Win32Window(const WindowDescriptor& descriptor) : shared_(std::make_shared<ThreadSharedData>()) {
  std::promise<HWND> made;
  std::future<HWND> handle = made.get_future();
  thread_ = std::thread([this, title = descriptor.title, &made, hidden = descriptor.hidden,
                         size = descriptor.size, position = descriptor.position] {
    run(title, made, hidden, size, position);
  });
  try {
    hwnd_ = handle.get();
  } catch (...) {
    thread_.join();  // the thread has nothing left to do once it stored its failure
    LogStream(LogLevel::Error, "Unable to create window: ") << CurrentExceptionText();
    throw;
  }
}

Win32Window::~Win32Window() {
  if (!PostMessageW(hwnd_, WM_USER, kQuitWParam, kQuitLParam)) {
    LastError error = LastError::Capture();
    // A loop that is over (its window gone with it) needs no request.
    if (!shared_->loopEnded.load()) {
      std::string context = "~Win32Window ";
      AppendText(context, error);
      FatalError(context);
    }
  }
  thread_.join();
}

glm::ivec2 Win32Window::clientSize() {
  RECT rect{};
  if (!GetClientRect(hwnd_, &rect)) (ThrowStream("GetClientRect: ") << LastError::Capture()).raise();
  return {rect.right, rect.bottom};
}

glm::ivec2 Win32Window::lastMousePosition() {
  std::lock_guard lock(shared_->mutex);
  return lastMousePosition_;
}

void Win32Window::enableDropPlatform() { DragAcceptFiles(hwnd_, TRUE); }

void Win32Window::run(std::string title, std::promise<HWND>& made, bool hidden, glm::ivec2 size,
                      Optional<glm::ivec2> position) noexcept {
  SetThreadName("WindowThread_" + title);
  HWND hwnd = nullptr;
  bool delivered = false;
  try {
    hwnd = makeWindow(title, hidden, size, position);
    made.set_value(hwnd);
    delivered = true;  // `made` belongs to the constructor, which may be gone from here on
    loop(hwnd, title);
    // The handle is let go without DestroyWindow: the thread's end destroys
    // its windows.
    shared_->loopEnded = true;
  } catch (...) {
    if (!delivered) {
      shared_->loopEnded = true;
      made.set_exception(std::current_exception());
    } else {
      LogStream(LogLevel::Error, "WindowThread: ") << CurrentExceptionText();
      shared_->loopEnded = true;
    }
    if (hwnd && !DestroyWindow(hwnd)) {
      LogStream(LogLevel::Error, "Unable to destroy window: ") << LastError::Capture();
    }
  }
}

HWND Win32Window::makeWindow(const std::string& title, bool hidden, glm::ivec2 size,
                             const Optional<glm::ivec2>& position) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (!module) (ThrowStream("GetModuleHandle: ") << LastError::Capture()).raise();
  WindowClass::ensureRegistered(module);

  RECT rect{0, 0, size.x, size.y};
  glm::ivec2 outer = size;
  if (AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE)) {
    outer = {rect.right - rect.left, rect.bottom - rect.top};
  } else {
    LastError error = LastError::Capture();
    LogStream(LogLevel::Warning, "Window ") << title << " couldn't adjust rect: " << error;
  }
  int x = position ? position->x : CW_USEDEFAULT;
  int y = position ? position->y : CW_USEDEFAULT;

  WString wideTitle = Utf8ToWide(title);
  HWND hwnd = CreateWindowExW(WS_EX_LEFT, WindowClass::name().c_str(), wideTitle.c_str(), WS_OVERLAPPEDWINDOW, x, y,
                              outer.x, outer.y, nullptr, nullptr, module, shared_.get());
  if (!hwnd) (ThrowStream("CreateWindowEx: ") << LastError::Capture()).raise();
  try {
    ShowWindow(hwnd, hidden ? SW_HIDE : SW_SHOW);
    if (!UpdateWindow(hwnd)) (ThrowStream("UpdateWindow: ") << LastError::Capture()).raise();
  } catch (...) {
    DestroyWindow(hwnd);
    throw;
  }
  LogStream(LogLevel::Debug, "Created window \"")
      << title << "\": " << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
  return hwnd;
}

void Win32Window::loop(HWND hwnd, const std::string& title) {
  MSG message{};
  for (;;) {
    BOOL result = GetMessageW(&message, nullptr, 0, 0);
    if (result < 0) (ThrowStream("Window ") << title << " GetMessage: " << LastError::Capture()).raise();
    if (result == 0) {
      LogStream(LogLevel::Debug, "Window ") << title << " received quit message";
      return;
    }
    UINT id = message.message;
    if (id >= WM_MOUSEFIRST && id <= WM_MOUSELAST) {
      onMouse(message);  // never dispatched
      continue;
    }
    if (id == WM_KEYDOWN || id == WM_KEYUP) {
      auto key = static_cast<uint8_t>(message.wParam & 0xFF);
      if (keyFiltered(key)) {
        if (id == WM_KEYDOWN) {
          queueEvent(std::make_unique<WindowEventKeyDown>(key));
        } else {
          queueEvent(std::make_unique<WindowEventKeyUp>(key));
        }
        continue;
      }
    } else if (id == WM_USER && message.hwnd == hwnd && message.wParam == kQuitWParam &&
               message.lParam == kQuitLParam) {
      PostQuitMessage(0);
      continue;
    } else if (id == WM_DROPFILES) {
      onDropFiles(message);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Window::onMouse(const MSG& message) {
  glm::ivec2 position{static_cast<int16_t>(message.lParam & 0xFFFF),
                      static_cast<int16_t>((message.lParam >> 16) & 0xFFFF)};
  std::unique_ptr<WindowEvent> event;
  {
    std::lock_guard lock(shared_->mutex);
    switch (message.message) {
      case WM_LBUTTONDOWN: event = std::make_unique<WindowEventMouseButtonDown>(position, 1); break;
      case WM_RBUTTONDOWN: event = std::make_unique<WindowEventMouseButtonDown>(position, 2); break;
      case WM_LBUTTONUP: event = std::make_unique<WindowEventMouseButtonUp>(position, 1); break;
      case WM_RBUTTONUP: event = std::make_unique<WindowEventMouseButtonUp>(position, 2); break;
      case WM_MOUSEMOVE: event = std::make_unique<WindowEventMouseMove>(position); break;
      default: return;  // other mouse messages are dropped
    }
    lastMousePosition_ = position;
    if (!mouseEventsEnabled_) return;
  }
  // The queue's lock is never taken under the shared data's.
  queueEvent(std::move(event));
}

// The names go to onFileDropped; the message then takes its usual way, and
// the drop's memory is released, which is the receiver's part.
void Win32Window::onDropFiles(const MSG& message) {
  auto drop = reinterpret_cast<HDROP>(message.wParam);
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  if (count == 0) {
    LogStream(LogLevel::Error, "DragQueryFileW1 failed");
  }
  for (UINT i = 0; i < count; ++i) {
    WCHAR buffer[MAX_PATH];
    UINT length = DragQueryFileW(drop, i, buffer, MAX_PATH);
    if (length == 0) {
      LogStream(LogLevel::Error, "DragQueryFileW2 failed");
      continue;
    }
    try {
      onFileDropped(WideToUtf8(WStringView(buffer, length)));
    } catch (...) {
      LogStream(LogLevel::Error, "Dropped file: ") << CurrentExceptionText();
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
  DragFinish(drop);
}

}  // namespace Quor
