/*
 * Puts a GL sync object into the command stream and lets the CPU wait for it; creating, waiting
 * and deleting all run through the backend's onContext.
 */
#include "render/gl/Fence_OGL.h"

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/gl/Backend_OGL.h"
#include "render/gl/GlLoader.h"

namespace Quor {
namespace {

constexpr gl::GLuint64 kWaitNs = 500000000;

}  // namespace

Fence_OGL::Fence_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl)
    : IFence(std::move(backend), false), Base_OGL(ogl) {
  ogl.onContext([&](GlContext&) { sync_ = gl::glFenceSync(gl::SYNC_GPU_COMMANDS_COMPLETE, 0); });
  // After this throw the destructor does not run, so a null sync is never deleted.
  if (sync_ == nullptr) ThrowStream("glFenceSync failed").raise();
}

Fence_OGL::~Fence_OGL() {
  try {
    ogl().onContext([&](GlContext&) { gl::glDeleteSync(sync_); });
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to delete GL fence: ") << CurrentExceptionText();
  }
}

void Fence_OGL::wait() {
  // The flush bit submits pending commands; without it the fence might never reach the GPU and the
  // wait would time out.
  ogl().onContext([&](GlContext&) { CheckWaitResult(gl::glClientWaitSync(sync_, gl::SYNC_FLUSH_COMMANDS_BIT, kWaitNs)); });
}

void Fence_OGL::CheckWaitResult(gl::GLenum result) {
  switch (result) {
    case gl::ALREADY_SIGNALED:
    case gl::CONDITION_SATISFIED: return;
    case gl::TIMEOUT_EXPIRED:
    // TIMEOUT_EXPIRED is 0x911B and ALREADY_SIGNALED 0x911A, which gives the 1.
    case gl::SYNC_WAIT_FAILED: (ThrowStream("Invalid fence result ") << (result - gl::ALREADY_SIGNALED)).raise();
    default: (ThrowStream("Unknown result from glClientWaitSync: ") << result).raise();
  }
}

}  // namespace Quor
