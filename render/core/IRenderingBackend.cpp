/*
 * Holds the API tag and the optional window of a backend, and builds cameras, which need no code
 * specific to a graphics interface.
 */
#include "render/core/IRenderingBackend.h"

#include "render/core/ICamera.h"

namespace Quor {

IRenderingBackend::IRenderingBackend(BackendApi api, std::unique_ptr<IWindow> window)
    : api_(api), window_(std::move(window)) {}

IRenderingBackend::~IRenderingBackend() = default;

// shared_from_this throws std::bad_weak_ptr while no shared pointer owns the backend, so a backend
// constructor cannot make cameras.
std::shared_ptr<ICamera> IRenderingBackend::createCamera(float verticalFov, Optional<glm::ivec4> viewport) {
  return std::make_shared<ICamera>(shared_from_this(), verticalFov, std::move(viewport));
}

std::shared_ptr<ICamera> IRenderingBackend::createCamera(const glm::mat4& projection, Optional<glm::ivec4> viewport) {
  return std::make_shared<ICamera>(shared_from_this(), projection, std::move(viewport));
}

IWindow* IRenderingBackend::getWindow() { return window_.get(); }

}  // namespace Quor
