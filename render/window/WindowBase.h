// What both windows share: the event queue, the key filter, the event
// switches and the drop handling. The window thread of a Win32Window writes
// events; owners take them from their own threads.
#pragma once

#include <atomic>
#include <set>

#include "common/platform/Exclusive.h"
#include "render/core/IWindow.h"

namespace Quor {

class WindowBase : public IWindow {
 public:
  // Room for this many events; more are dropped (with a warning) until the
  // owner takes them, so an owner that never does costs bounded memory.
  static constexpr size_t kQueueCapacity = 256;

  void addDropEvent() override;
  void onFileDropped(const std::string& path) override;
  void addKeyEvents(const std::vector<uint8_t>& codes) override;
  void addMouseEvents() override;
  std::vector<WindowEventPtr> takeEvents() override;

 protected:
  // Appends the event, or drops it with "Full queue, skippin event".
  void queueEvent(std::unique_ptr<WindowEvent> event);
  bool keyFiltered(uint8_t key);

  // Set once by an owner's thread, read by the window thread: atomics,
  // never taken back.
  std::atomic<bool> mouseEventsEnabled_{false};
  std::atomic<bool> dropEventsEnabled_{false};
  // Written by the window thread only (under its shared data's mutex).
  glm::ivec2 lastMousePosition_{-1, -1};

 private:
  Exclusive<std::set<uint8_t>> keyFilter_;
  Exclusive<std::vector<WindowEventPtr>> queue_;
};

}  // namespace Quor
