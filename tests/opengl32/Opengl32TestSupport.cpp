/*
 * Supplies the OpenGL tests with one shared window device context, a scope that keeps a GL context
 * current, and helpers that make, read and clear textures. The helpers work on whatever context is
 * current on the calling thread, so a CurrentContext or an equal set-up must come first. Failures
 * are recorded with gtest and not thrown, so a test goes on after them unless it checks for
 * itself.
 */
#include "Opengl32TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/glhost/GlHostWindow.h"

namespace QuorTest {

HDC TestDc() {
  // One window for the whole program, made on first use and never
  // destroyed: a test may still hold a context for its DC at exit.
  static QuorGlHost::GlHostWindow* const window = []() -> QuorGlHost::GlHostWindow* {
    // Catching here lets the static finish as null. The failure is reported once, and later calls
    // return a null device context without trying again; an escaping exception would make the next
    // call start over.
    try {
      return new QuorGlHost::GlHostWindow("quoropengl32test", "QuorOpengl32Test", 64, 32);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
      return nullptr;
    }
  }();
  return window != nullptr ? window->deviceContext() : nullptr;
}

CurrentContext::CurrentContext() {
  handle_ = wglCreateContext(TestDc());
  EXPECT_NE(handle_, nullptr) << GetLastError();
  EXPECT_TRUE(wglMakeCurrent(TestDc(), handle_)) << GetLastError();
}

CurrentContext::~CurrentContext() {
  // The release acts on the calling thread, so the object must be destroyed on the thread that
  // made it.
  wglMakeCurrent(nullptr, nullptr);
  if (handle_) wglDeleteContext(handle_);
}

GLuint MakeTexture(int width, int height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Leaves no 2D texture bound; the caller's earlier binding is not restored, unlike in
  // ReadTexture.
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

std::vector<uint32_t> ReadTexture(GLuint texture, int width, int height) {
  // Widening before the multiplication keeps it out of int. The size must match the texture's
  // level 0, because glGetTexImage writes the whole image however small the buffer is.
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  // RGBA8 rows are multiples of 4 bytes, so this alignment adds no padding. It stays set after the
  // return.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return texels;
}

void ClearTexture(GLuint texture, float r, float g, float b, float a) {
  auto gen = Proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
  auto bind = Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  auto attach = Proc<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  auto status = Proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
  auto remove = Proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
  // A fatal check returns from this function only; the caller carries on with an uncleared
  // texture.
  ASSERT_TRUE(gen && bind && attach && status && remove);
  GLuint framebuffer = 0;
  gen(1, &framebuffer);
  bind(GL_FRAMEBUFFER, framebuffer);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  EXPECT_EQ(status(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  // Framebuffer 0 is bound afterwards, whatever was bound before, and the clear colour keeps its
  // new value.
  bind(GL_FRAMEBUFFER, 0);
  remove(1, &framebuffer);
}

}  // namespace QuorTest
