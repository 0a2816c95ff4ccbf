// The OpenGL backend with a context of its own (createBackendForApi flag
// bit 1): a hidden window, the context made current before each operation,
// both program variants drawn and read back.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/IRenderingBackend.h"
#include "render/core/QuadMesh.h"
#include "render/gl/Backend_OGL_Win32.h"
#include "render/gl/GlLoader.h"
#include "render/gl/RenderTexture_OGL.h"
#include "render/gl/Texture_OGL.h"
#include "tests/gl/GlTestContext.h"
#include "common/platform/Text.h"
#include "tests/gl/GlTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"

namespace {

namespace gl = Quor::gl;
using QuorTest::GlTestContext;
using QuorTest::ThrownText;

std::shared_ptr<Quor::Backend_OGL_Win32> OwnBackend() {
  return std::dynamic_pointer_cast<Quor::Backend_OGL_Win32>(
      Quor::createBackendForApi(Quor::AdapterId{}, Quor::kBackendFlagOpenGL));
}

TEST(OwnContextBackend, MakesAHiddenWindowAndKeepsItsContextCurrent) {
  std::shared_ptr<Quor::Backend_OGL_Win32> backend;
  ASSERT_EQ(ThrownText([&] { backend = OwnBackend(); }), "");
  ASSERT_NE(backend, nullptr);
  EXPECT_FALSE(backend->hostContext());
  ASSERT_NE(backend->getWindow(), nullptr);
  EXPECT_NE(backend->getWindow()->nativeHandle(), nullptr);
  EXPECT_EQ(backend->getWindowSize(), glm::ivec2(128, 128));
  EXPECT_NE(backend->getBackbuffer(), nullptr);
  EXPECT_NE(backend->deviceContext(), nullptr);
  ASSERT_NE(backend->renderingContext(), nullptr);

  // Another context current on this thread: the next operation makes the
  // backend's own current again.
  GlTestContext other;
  ASSERT_TRUE(other.available()) << other.why();
  EXPECT_EQ(GlTestContext::current(), other.context());
  auto target = backend->createRenderTexture(8, 8, Quor::SharedTextureAccess::None);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(GlTestContext::current(), backend->renderingContext());
  GlTestContext::releaseCurrent();
}

TEST(OwnContextBackend, DrawsBothProgramVariantsIntoItsRenderTextures) {
  auto backend = OwnBackend();
  ASSERT_NE(backend, nullptr);
  const int width = 8, height = 4;
  std::vector<uint32_t> rows(width * height);
  for (int i = 0; i < width * height; ++i) rows[i] = 0xFF000000u | uint32_t(i * 7) | (uint32_t(i * 3) << 8);

  for (gl::GLenum target : {gl::TEXTURE_2D, gl::TEXTURE_RECTANGLE}) {
    SCOPED_TRACE(target == gl::TEXTURE_2D ? "2D" : "rectangle");
    backend->PlatformMakeCurrent();
    const gl::GLuint name = GlTestContext::makeTexture(target, width, height, rows);
    Quor_GLTexture descriptor;
    descriptor.graphicsAPI = 1;
    descriptor.textureId = name;
    auto texture = backend->createTextureFromPointer(descriptor);
    ASSERT_NE(texture, nullptr);
    auto output = backend->createRenderTexture(width, height, Quor::SharedTextureAccess::None);
    auto entity = backend->createEntity();
    entity->setMesh(Quor::CreateQuadMesh(*backend, 0.0f, 0.0f, 1.0f, 1.0f));
    entity->setTexture(texture);
    auto camera = backend->createCamera(glm::mat4(1.0f), Quor::Optional<glm::ivec4>());
    output->createRenderPass(camera, entity)->drawAndWait(true);
    const auto framebuffer = dynamic_cast<Quor::RenderTexture_OGL&>(*output).framebuffer().get();
    EXPECT_EQ(GlTestContext::readFramebuffer(framebuffer, width, height), rows);
  }
}

TEST(OwnContextBackend, AnotherThreadTakesTheContextOnceThisOneLetsItGo) {
  auto backend = OwnBackend();
  ASSERT_NE(backend, nullptr);
  // The context is current here, so another thread cannot make it current.
  std::string there;
  std::thread([&] { there = ThrownText([&] { backend->PlatformMakeCurrent(); }); }).join();
  EXPECT_EQ(there.rfind("wglMakeCurrent: ", 0), 0u) << there;
  GlTestContext::releaseCurrent();
  std::thread([&] {
    there = ThrownText([&] {
      backend->PlatformMakeCurrent();
      GlTestContext::releaseCurrent();
    });
  }).join();
  EXPECT_EQ(there, "");
}

// The module's window class taken by another registration: the own
// context's hidden window is the null window, which has no device context
// to give (GetDC of no window would be the whole screen's).
QUOR_TEST_CHILD(OwnContextWithoutItsWindowClass) {
  const Quor::WString className = Quor::Utf8ToWide("quorrbwindowclass");
  WNDCLASSEXW taken{};
  taken.cbSize = sizeof(taken);
  taken.lpfnWndProc = DefWindowProcW;
  taken.hInstance = GetModuleHandleW(nullptr);
  taken.lpszClassName = className.c_str();
  if (!RegisterClassExW(&taken)) return 10;
  std::shared_ptr<Quor::Backend_OGL_Win32> backend;
  QuorTest::ChildSay(ThrownText([&] { backend = OwnBackend(); }));
  if (backend) return 11;
  // Nothing of the window is left: its thread has ended.
  for (int i = 0; i < 100 && QuorTest::ThreadsNamedLike("WindowThread_") != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return QuorTest::ThreadsNamedLike("WindowThread_") == 0 ? 0 : 12;
}

TEST(OwnContextBackend, WithoutAWindowItFailsWithItsTextAndLeavesNoWindowThread) {
  using namespace std::chrono_literals;
  QuorTest::LogCapture::instance().collect();
  QuorTest::ChildProcess child("OwnContextWithoutItsWindowClass");
  EXPECT_EQ(child.readLine(30s).value_or("(nothing)"), "Unable to get device context from window");
  EXPECT_EQ(child.wait(30s), 0);
  // Once by the window, once by the window factory.
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Unable to create window: RegisterClassEx: ", 'E'), 2);
}

}  // namespace
