// Rendering contexts: made, current on one thread at a time, deleted.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Opengl32TestSupport.h"

namespace {

using QuorTest::TestDc;

// Walks one context through its life on a single thread. Each query is checked both before and
// after the step that should change it, so a handle that became current on creation, or a device
// context that stayed behind after the release, would show.
TEST(Opengl32Contexts, ACurrentContextIsDesktopOpenGl45OnMesa) {
  HGLRC context = wglCreateContext(TestDc());
  ASSERT_NE(context, nullptr) << GetLastError();
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  ASSERT_TRUE(wglMakeCurrent(TestDc(), context)) << GetLastError();
  EXPECT_EQ(wglGetCurrentContext(), context);
  EXPECT_EQ(wglGetCurrentDC(), TestDc());
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // version begins with this text. Whatever the driver appends after it does not matter.
  EXPECT_EQ(std::string(version).rfind("4.5 (Compatibility Profile)", 0), 0u) << version;

  // Releasing, then deleting; the handle is gone for good afterwards.
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
  EXPECT_TRUE(wglDeleteContext(context));
  // Clearing the last error first proves that the code read below was set by the failing call and
  // is no leftover.
  SetLastError(0);
  EXPECT_FALSE(wglMakeCurrent(TestDc(), context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(wglDeleteContext(context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// There is no release before the delete here. The thread that has the context current may delete
// it directly, while a delete from a second thread fails with ERROR_BUSY, as the next test shows.
TEST(Opengl32Contexts, DeletingTheCurrentContextReleasesItFirst) {
  HGLRC context = wglCreateContext(TestDc());
  ASSERT_TRUE(wglMakeCurrent(TestDc(), context));
  EXPECT_TRUE(wglDeleteContext(context));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // GL calls without a context do nothing (and do not crash).
  EXPECT_EQ(glGetString(GL_VERSION), nullptr);
}

// The main thread keeps the first context current while a second thread tries to take it. Then the
// roles turn round: the main thread takes the context that the ended thread held, and a third
// thread takes the one given up by that switch.
TEST(Opengl32Contexts, AContextIsCurrentOnOneThreadAtATime) {
  HGLRC context = wglCreateContext(TestDc());
  ASSERT_NE(context, nullptr);
  HGLRC other = wglCreateContext(TestDc());
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(wglMakeCurrent(TestDc(), context));

  // Joining at once keeps the captured locals alive for the whole lambda and lets the two threads'
  // checks run strictly one after the other.
  std::thread([&] {
    SetLastError(0);
    EXPECT_FALSE(wglMakeCurrent(TestDc(), context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    // The refused calls must leave this thread without a context, not half switched.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // Another context is free to be current here meanwhile; it stays so
    // when the thread ends without releasing it.
    EXPECT_TRUE(wglMakeCurrent(TestDc(), other)) << GetLastError();
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
  }).join();

  // Switching this thread to the context the ended thread left current.
  EXPECT_TRUE(wglMakeCurrent(TestDc(), other)) << GetLastError();
  EXPECT_EQ(wglGetCurrentContext(), other);
  // Switching to the other context also gave up the first one, so a new thread can take it. That
  // thread releases it before ending, which leaves it current nowhere for the delete below.
  std::thread([&] {
    EXPECT_TRUE(wglMakeCurrent(TestDc(), context)) << "released by the switch: " << GetLastError();
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  }).join();
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(context));
  EXPECT_TRUE(wglDeleteContext(other));
}

TEST(Opengl32Contexts, AWindowsDcGivesFramebufferZeroTheClientSize) {
  // Declared first because the lookup of glCheckFramebufferStatus returns null without a current
  // context.
  QuorTest::CurrentContext context;
  auto status = QuorTest::Proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
  ASSERT_NE(status, nullptr);
  // Nothing has been bound in this new context, so the query is about framebuffer 0, the window's
  // own.
  EXPECT_EQ(status(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // GL sets the initial viewport to the drawable's size when a context is first made current.
  // Elements 2 and 3 are its width and height, here those of the 64 x 32 client area.
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  // The bits of the window's pixel format.
  struct Bits {
    GLenum query;
    GLint bits;
  };
  for (const Bits& b : {Bits{GL_RED_BITS, 8}, Bits{GL_ALPHA_BITS, 8}, Bits{GL_DEPTH_BITS, 24}, Bits{GL_STENCIL_BITS, 8}}) {
    GLint bits = 0;
    glGetIntegerv(b.query, &bits);
    EXPECT_EQ(bits, b.bits) << std::hex << b.query;
  }
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  uint32_t pixel = 0;
  // Column 63 and row 31 are the last of a 64 x 32 framebuffer, so a smaller one would not deliver
  // this pixel.
  glReadPixels(63, 31, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  // Red is stored as the bytes FF 00 00 FF in RGBA order. Read as a little-endian integer, red is
  // the lowest byte and alpha the highest.
  EXPECT_EQ(pixel, 0xFF0000FFu);
  // SwapBuffers reaches this library; the single back buffer keeps its pixels.
  EXPECT_TRUE(SwapBuffers(QuorTest::TestDc())) << GetLastError();
  // Reset so that a read which stores nothing cannot pass on the earlier value.
  pixel = 0;
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  EXPECT_EQ(pixel, 0xFF0000FFu);
}

TEST(Opengl32Contexts, BadArgumentsFailWithTheirCodes) {
  struct Case {
    const char* what;
    bool ok;
    DWORD error;
  };
  HGLRC context = wglCreateContext(TestDc());
  ASSERT_NE(context, nullptr);
  HGLRC never = reinterpret_cast<HGLRC>(static_cast<uintptr_t>(0x1234));
  // The argument is evaluated before the body runs, so GetLastError still belongs to the call
  // under test. A success is recorded as error 0, whatever the last error holds.
  const auto run = [](bool result) {
    const DWORD error = result ? 0 : GetLastError();
    return std::pair(result, error);
  };
  SetLastError(0);
  // A braced list is evaluated from left to right, so the calls run in the order written. Entry i
  // here is compared with entry i of the expected table, so a new case must go at the same place
  // in both.
  const std::pair<bool, DWORD> results[] = {
      run(wglCreateContext(nullptr) != nullptr),
      run(wglCreateContext(reinterpret_cast<HDC>(static_cast<uintptr_t>(0x7d0))) != nullptr),
      run(wglMakeCurrent(TestDc(), never)),
      run(wglMakeCurrent(nullptr, context)),
      run(wglDeleteContext(never)),
      run(wglDeleteContext(nullptr)),
  };
  const Case expected[] = {
      {"create for no DC", false, ERROR_INVALID_HANDLE},
      {"create for a DC without a pixel format", false, ERROR_INVALID_PIXEL_FORMAT},
      {"current with an unknown context", false, ERROR_INVALID_HANDLE},
      {"current with no DC", false, ERROR_INVALID_HANDLE},
      {"delete an unknown context", false, ERROR_INVALID_HANDLE},
      {"delete no context", false, ERROR_INVALID_HANDLE},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(results[i].first, expected[i].ok) << expected[i].what;
    EXPECT_EQ(results[i].second, expected[i].error) << expected[i].what;
  }
  // Releasing with no context current is no failure.
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  // The context was never made current in this test, so it can be deleted without a release.
  EXPECT_TRUE(wglDeleteContext(context));
}

}  // namespace
