// A system window with a thread of its own that runs its message loop and
// turns input into queued events.
#pragma once

#include <windows.h>

#include <future>
#include <memory>
#include <thread>

#include "render/window/ThreadSharedData.h"
#include "render/window/WindowBase.h"
#include "render/window/WindowDescriptor.h"

namespace Quor {

class Win32Window final : public WindowBase {
 public:
  // Starts the thread "WindowThread_" + title, which makes the window, and
  // waits for it. A failure is logged "Unable to create window: " + text
  // and thrown, after the thread has ended.
  explicit Win32Window(const WindowDescriptor& descriptor);
  // Asks the thread to quit and joins it; the thread's end destroys the
  // window.
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  glm::ivec2 clientSize() override;
  HWND nativeHandle() override { return hwnd_; }
  void* nativeDisplay() override { return nullptr; }
  bool quitRequested() override { return shared_->quitRequested.load() != 0; }
  // Where the last mouse message put the pointer ((-1, -1) before any).
  glm::ivec2 lastMousePosition();

  // The WM_USER message by which the destructor ends the loop.
  static constexpr WPARAM kQuitWParam = 0x51554954;  // "QUIT"
  static constexpr LPARAM kQuitLParam = 0x57494E44;  // "WIND"

 protected:
  void enableDropPlatform() override;
  void enableMousePlatform() override {}

 private:
  void run(std::string title, std::promise<HWND>& made, bool hidden, glm::ivec2 size,
           Optional<glm::ivec2> position) noexcept;
  HWND makeWindow(const std::string& title, bool hidden, glm::ivec2 size, const Optional<glm::ivec2>& position);
  void loop(HWND hwnd, const std::string& title);
  void onMouse(const MSG& message);
  void onDropFiles(const MSG& message);

  std::shared_ptr<ThreadSharedData> shared_;
  HWND hwnd_ = nullptr;
  std::thread thread_;
};

}  // namespace Quor
