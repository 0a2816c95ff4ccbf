// Shared render textures of the OpenGL backend: Direct3D textures drawn
// through WGL_NV_DX_interop2, as the compositor client's OpenGL path makes
// them. Where the system has no such extension (Wine) these skip; the
// failure there is a test of GlBackendTests.
#include <gtest/gtest.h>

#include <vector>

#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/IRenderingBackend.h"
#include "render/core/QuadMesh.h"
#include "render/gl/GlLoader.h"
#include "render/gl/GlTables.h"
#include "render/gl/RenderTexture_OGL.h"
#include "tests/gl/GlTestContext.h"
#include "tests/gl/GlTestSupport.h"
#include "tests/support/D3D11TestDevice.h"

namespace {

namespace gl = Quor::gl;
using Quor::SharedTextureAccess;
using QuorTest::GlTestContext;
using QuorTest::ThrownText;

constexpr uint32_t kBefore = 0xFF2060A0u;  // what the Direct3D texture holds at first

class InteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!host.available()) GTEST_SKIP() << "no WGL context here: " << host.why();
    const char* extensions = gl::wglGetExtensionsStringEXT();
    if (!Quor::HasExtension(extensions != nullptr ? extensions : "", "WGL_NV_DX_interop2")) {
      GTEST_SKIP() << "no WGL_NV_DX_interop2 here";
    }
    ASSERT_TRUE(d3d.ok()) << d3d.error();
    descriptor.graphicsAPI = 1;
    backend = Quor::createBackendForTexture(descriptor);
  }

  // Every pixel of the shared texture, as a Direct3D reader sees it.
  QuorTest::Pixels readShared(const Quor::IRenderTexture& target) {
    return d3d.read(d3d.openShared(target.sharedInfo().value().handle()).get());
  }

  GlTestContext host;
  QuorTest::D3D11TestDevice d3d;
  Quor_GLTexture descriptor;
  std::shared_ptr<Quor::IRenderingBackend> backend;
};

// Rows that differ from top to bottom: green grows with the row index.
std::vector<uint32_t> Rows(int width, int height) {
  std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[y * width + x] = 0xFF000000u | (uint32_t(y * 40) << 8) | uint32_t(x * 30);
  }
  return rows;
}

TEST_F(InteropTest, TheCopyPathGivesTheCompositorTheImageTheWayUpADirect3DCopyDoes) {
  // A host's GL image, row 0 at the bottom as GL draws it; the Direct3D
  // copy path of the same bounds reverses the rows (the compositor reads
  // row 0 as the top), and so must this one.
  const int width = 6, height = 5;
  const std::vector<uint32_t> rows = Rows(width, height);
  const gl::GLuint name = GlTestContext::makeTexture(gl::TEXTURE_2D, width, height, rows);
  descriptor.textureId = name;

  backend->CacheState();
  auto target = backend->createRenderTexture(width, height, SharedTextureAccess::Write);
  ASSERT_TRUE(target->sharedInfo());
  EXPECT_TRUE(target->lockable());
  auto entity = backend->createEntity();
  entity->setMesh(Quor::CreateQuadMesh(*backend, 0.0f, 0.0f, 1.0f, 1.0f));  // bounds (0, 1, 1, 0), exchanged
  entity->setTexture(backend->createTextureFromPointer(descriptor));
  auto camera = backend->createCamera(glm::mat4(1.0f), Quor::Optional<glm::ivec4>());
  target->createRenderPass(camera, entity)->drawAndWait(false);
  EXPECT_FALSE(target->locked());
  backend->RestoreState();

  const QuorTest::Pixels shared = readShared(*target);
  ASSERT_EQ(shared.size(), rows.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(shared[y * width + x], rows[(height - 1 - y) * width + x]) << "pixel " << x << "," << y;
    }
  }
}

TEST_F(InteropTest, TheAccessDecidesWhatTheLockAndTheUnlockMove) {
  struct Case {
    SharedTextureAccess access;
    bool lockBringsPixels;
    bool unlockWritesBack;
  };
  const Case cases[] = {
      {SharedTextureAccess::Read, true, false},
      {SharedTextureAccess::ReadWrite, true, true},
      {SharedTextureAccess::Write, false, true},
  };
  const int size = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.access));
    QuorTest::TextureOptions options;
    options.misc = D3D11_RESOURCE_MISC_SHARED;
    const std::vector<uint32_t> before(size * size, kBefore);
    auto texture = d3d.texture(size, size, before.data(), options);
    const auto info = Quor::SharedTextureInfo::fromHandle(d3d.sharedHandle(texture.get()));
    auto target = backend->openSharedRenderTexture(&info, c.access);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->size(), glm::ivec2(size, size));

    target->lock();
    const auto framebuffer = dynamic_cast<Quor::RenderTexture_OGL&>(*target).framebuffer().get();
    const std::vector<uint32_t> seen = GlTestContext::readFramebuffer(framebuffer, size, size);
    EXPECT_EQ(seen == before, c.lockBringsPixels);
    target->unlock();

    target->setClearColor(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    target->createRenderPass()->drawAndWait(true);
    const QuorTest::Pixels after = d3d.read(texture.get());
    EXPECT_EQ(after[0], c.unlockWritesBack ? 0xFF0000FFu : kBefore);
  }
}

TEST_F(InteropTest, AnAccessOutsideTheEnumFailsInTheDirect3DOrTheInteropStep) {
  const auto bad = static_cast<SharedTextureAccess>(7);
  EXPECT_EQ(ThrownText([&] { backend->createRenderTexture(4, 4, bad); }), "Invalid Quor::SharedTextureAccess(7)");
  QuorTest::TextureOptions options;
  options.misc = D3D11_RESOURCE_MISC_SHARED;
  auto texture = d3d.texture(4, 4, nullptr, options);
  const auto info = Quor::SharedTextureInfo::fromHandle(d3d.sharedHandle(texture.get()));
  EXPECT_EQ(ThrownText([&] { backend->openSharedRenderTexture(&info, bad); }), "Unknown access specifier: 7");
}

}  // namespace
