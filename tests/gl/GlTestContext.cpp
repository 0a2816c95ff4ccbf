/*
 * Gives a test a host-made WGL context and the few GL calls it needs to prepare textures and state
 * and to read pixels back. Construction either sets host_ or keeps the exception's text in why_,
 * so available() must be checked before using anything that goes through host_. The texture,
 * scissor, culling and readback helpers act on whichever context is current on the calling thread,
 * so one has to be current first.
 */
#include "tests/gl/GlTestContext.h"

#include <windows.h>

#include "common/platform/Text.h"
#include "render/gl/GlLoader.h"

namespace QuorTest {
namespace gl = Quor::gl;

namespace {

// What a test needs beyond the module's entry points, from the same module.
template <class Fn>
Fn Extra(const char* name) {
  // The handle is static for each Fn type and is not freed here, so pointers obtained from it stay
  // usable.
  static HMODULE module = LoadLibraryW(Quor::Utf8ToWide("C:\\Windows\\System32\\opengl32.dll").c_str());
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using ReadPixelsFn = void(QUOR_GLAPI*)(gl::GLint, gl::GLint, gl::GLsizei, gl::GLsizei, gl::GLenum, gl::GLenum, void*);
using GetCurrentContextFn = gl::WglContext(QUOR_GLAPI*)();

}  // namespace

GlTestContext::GlTestContext() {
  try {
    host_ = std::make_unique<QuorGlHost::GlHostContext>();
  } catch (const std::exception& e) {
    why_ = e.what();
  }
}

GlTestContext::~GlTestContext() {
  if (!host_) return;
  // No context may stay current here while it is deleted. The second contexts go first, as host_
  // is destroyed only after this body.
  releaseCurrent();
  for (gl::WglContext other : others_) gl::wglDeleteContext(other);
}

void GlTestContext::releaseCurrent() { gl::wglMakeCurrent(nullptr, nullptr); }

gl::WglContext GlTestContext::current() {
  auto getCurrent = Extra<GetCurrentContextFn>("wglGetCurrentContext");
  return getCurrent != nullptr ? getCurrent() : nullptr;
}

gl::WglContext GlTestContext::makeSecondContext() {
  gl::WglContext other = gl::wglCreateContext(host_->deviceContext());
  // The destructor deletes what is recorded here, so callers must not delete the returned context
  // themselves.
  if (other != nullptr) others_.push_back(other);
  return other;
}

gl::GLuint GlTestContext::makeTexture(gl::GLenum target, int width, int height, const std::vector<uint32_t>& rows) {
  gl::GLuint name = 0;
  gl::glGenTextures(1, &name);
  gl::glBindTexture(target, name);
  // Only level 0 is uploaded, and the default minifying filter of a 2D texture needs mipmaps;
  // without this it would be incomplete.
  gl::glTexParameteri(target, gl::TEXTURE_MIN_FILTER, gl::NEAREST);
  gl::glTexParameteri(target, gl::TEXTURE_MAG_FILTER, gl::NEAREST);
  gl::glPixelStorei(gl::UNPACK_ALIGNMENT, 1);
  gl::glTexImage2D(target, 0, gl::RGBA, width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, rows.data());
  return name;
}

void GlTestContext::scissor(int x, int y, int width, int height) {
  using ScissorFn = void(QUOR_GLAPI*)(gl::GLint, gl::GLint, gl::GLsizei, gl::GLsizei);
  static const auto fn = Extra<ScissorFn>("glScissor");
  if (fn != nullptr) fn(x, y, width, height);
}

void GlTestContext::cullFace(gl::GLenum faces) {
  using CullFaceFn = void(QUOR_GLAPI*)(gl::GLenum);
  static const auto fn = Extra<CullFaceFn>("glCullFace");
  if (fn != nullptr) fn(faces);
}

std::vector<uint32_t> GlTestContext::readFramebuffer(gl::GLuint framebuffer, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  auto readPixels = Extra<ReadPixelsFn>("glReadPixels");
  // An empty result cannot be mistaken for a framebuffer of zero pixels.
  if (readPixels == nullptr) return {};
  gl::GLint previous = 0;
  // The earlier binding is remembered and put back, so a readback between draws does not redirect
  // the next one.
  gl::glGetIntegerv(gl::FRAMEBUFFER_BINDING, &previous);
  gl::glBindFramebuffer(gl::FRAMEBUFFER, framebuffer);
  readPixels(0, 0, width, height, gl::RGBA, gl::UNSIGNED_BYTE, pixels.data());
  gl::glBindFramebuffer(gl::FRAMEBUFFER, static_cast<gl::GLuint>(previous));
  return pixels;
}

}  // namespace QuorTest
