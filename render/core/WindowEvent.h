// The input events a window queues for its owner. Consumers tell them apart
// by type (dynamic_cast); the base has nothing but its destructor.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace Quor {

class WindowEvent {
 public:
  virtual ~WindowEvent() = default;
};

class WindowEventKey : public WindowEvent {
 public:
  explicit WindowEventKey(uint8_t key) : key(key) {}
  uint8_t key;  // the low byte of the virtual-key code
};

class WindowEventKeyDown : public WindowEventKey {
 public:
  using WindowEventKey::WindowEventKey;
};

class WindowEventKeyUp : public WindowEventKey {
 public:
  using WindowEventKey::WindowEventKey;
};

// Buttons: 1 left, 2 right. Positions are client pixels.
class WindowEventMouseButtonDown : public WindowEvent {
 public:
  WindowEventMouseButtonDown(glm::ivec2 position, int32_t button) : position(position), button(button) {}
  glm::ivec2 position;
  int32_t button;
};

class WindowEventMouseButtonUp : public WindowEvent {
 public:
  WindowEventMouseButtonUp(glm::ivec2 position, int32_t button) : position(position), button(button) {}
  glm::ivec2 position;
  int32_t button;
};

class WindowEventMouseMove : public WindowEvent {
 public:
  explicit WindowEventMouseMove(glm::ivec2 position) : position(position) {}
  glm::ivec2 position;
};

class WindowEventDragAndDrop : public WindowEvent {
 public:
  explicit WindowEventDragAndDrop(std::string path) : path(std::move(path)) {}
  std::string path;  // UTF-8
};

}  // namespace Quor
