// What a window is made with.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "common/platform/Optional.h"

namespace Quor {

struct WindowDescriptor {
  std::string title;                // UTF-8
  glm::ivec2 size{1280, 800};       // the client area in pixels
  Optional<glm::ivec2> position;    // screen position; empty: the system's choice
  bool hidden = false;
};

}  // namespace Quor
