// A window without a system window: what the factory gives when none can be
// made. Its events work as a real window's (drops can still be fed to it).
#pragma once

#include "render/window/WindowBase.h"

namespace Quor {

class NullWindow final : public WindowBase {
 public:
  glm::ivec2 clientSize() override { return {0, 0}; }
  HWND nativeHandle() override { return nullptr; }
  void* nativeDisplay() override { return nullptr; }
  bool quitRequested() override { return false; }

 protected:
  void enableDropPlatform() override {}
  void enableMousePlatform() override {}
};

}  // namespace Quor
