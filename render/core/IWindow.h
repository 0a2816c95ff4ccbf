// The window a backend may own. Backends of this module are made without a
// window (a null pointer); the window layer (render/window) implements this
// interface for an OpenGL backend that makes a context of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "common/platform/NotNull.h"
#include "render/core/WindowEvent.h"

// The window handle type as windows.h declares it, without the rest of
// windows.h (whose macros, such as near and far, would reach every file
// that includes the backend interface).
typedef struct HWND__* HWND;

namespace Quor {

using WindowEventPtr = NotNull<std::unique_ptr<WindowEvent>>;

// The order of the virtual operations is part of the interface. The event
// operations (addDropEvent to takeEvents) and quitRequested may be called
// from any thread.
class IWindow {
 public:
  virtual ~IWindow() = default;
  // The client area in pixels.
  virtual glm::ivec2 clientSize() = 0;
  virtual HWND nativeHandle() = 0;
  // A second native object (a display connection where a system has one);
  // null on Win32 and for the null window, and unused in this module.
  virtual void* nativeDisplay() = 0;
  // The user asked to close the window; closing is up to the owner.
  virtual bool quitRequested() = 0;
  // Turns drop events on (the first call only).
  virtual void addDropEvent() = 0;
  // A file was dropped on the window: queued when drop events are on.
  virtual void onFileDropped(const std::string& path) = 0;
  // Keys whose presses and releases become events instead of being handled
  // by the system.
  virtual void addKeyEvents(const std::vector<uint8_t>& codes) = 0;
  // Turns mouse events on (the first call only).
  virtual void addMouseEvents() = 0;
  // Every queued event in arrival order; the queue is left empty.
  virtual std::vector<WindowEventPtr> takeEvents() = 0;

 protected:
  // What the system needs to deliver drops and mouse input.
  virtual void enableDropPlatform() = 0;
  virtual void enableMousePlatform() = 0;
};

}  // namespace Quor
