#include "render/window/WindowBase.h"

#include "common/logging/LogStream.h"

namespace Quor {

// The flag goes on first, so that two owners' threads cannot both run the
// hook; an event in between is one the owner asked for.
void WindowBase::addDropEvent() {
  if (dropEventsEnabled_.exchange(true)) return;
  enableDropPlatform();
}

void WindowBase::addMouseEvents() {
  if (mouseEventsEnabled_.exchange(true)) return;
  enableMousePlatform();
}

void WindowBase::onFileDropped(const std::string& path) {
  if (path.empty()) {
    LogStream(LogLevel::Warning, "File drop with empty path");
    return;
  }
  if (!dropEventsEnabled_) {
    LogStream(LogLevel::Warning, "Ignoring dropped file because addDropEvent() not called: ") << path;
    return;
  }
  queueEvent(std::make_unique<WindowEventDragAndDrop>(path));
}

void WindowBase::addKeyEvents(const std::vector<uint8_t>& codes) {
  auto filter = keyFilter_.lock();
  filter->insert(codes.begin(), codes.end());
}

bool WindowBase::keyFiltered(uint8_t key) {
  auto filter = keyFilter_.lock();
  return filter->count(key) != 0;
}

void WindowBase::queueEvent(std::unique_ptr<WindowEvent> event) {
  auto queue = queue_.lock();
  if (queue->size() >= kQueueCapacity) {
    queue.unlock();  // the log line is written outside the lock
    LogStream(LogLevel::Warning, "Full queue, skippin event");
    return;
  }
  queue->emplace_back(std::move(event));
}

std::vector<WindowEventPtr> WindowBase::takeEvents() {
  std::vector<WindowEventPtr> taken;
  auto queue = queue_.lock();
  taken.swap(*queue);
  return taken;
}

}  // namespace Quor
