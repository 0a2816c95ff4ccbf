// The OpenGL backend on a context that the test makes the way a host engine
// does (host-context mode): its state handling, the host texture kinds, the
// copy path's draw and its failures.
#include <gtest/gtest.h>

#include <vector>

#include "common/config/Config.h"
#include "common/config/ConfigFile.h"
#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IFence.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/QuadMesh.h"
#include "render/gl/Backend_OGL_Win32.h"
#include "render/gl/GlLoader.h"
#include "render/gl/GlState.h"
#include "render/gl/GlTables.h"
#include "render/gl/RenderTexture_OGL.h"
#include "render/gl/Texture_OGL.h"
#include "tests/gl/GlTestContext.h"
#include "tests/gl/GlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace gl = Quor::gl;
using QuorTest::GlTestContext;
using QuorTest::ThrownText;

// Rows that differ from top to bottom and from left to right: red grows to
// the right, green downwards through the rows.
std::vector<uint32_t> Pattern(int width, int height) {
  std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t r = static_cast<uint32_t>(x * 255 / (width - 1));
      const uint32_t g = static_cast<uint32_t>(y * 255 / (height - 1));
      rows[y * width + x] = r | (g << 8) | (0x40u << 16) | (0xFFu << 24);
    }
  }
  return rows;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}

// How many pixels of `out` are not near `rows`; the first few fail.
int WrongPixels(const std::vector<uint32_t>& out, const std::vector<uint32_t>& rows, int width) {
  if (out.size() != rows.size()) {
    ADD_FAILURE() << out.size() << " pixels read, " << rows.size() << " expected";
    return static_cast<int>(rows.size());
  }
  int wrong = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!Near(out[i], rows[i]) && wrong++ < 4) {
      ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": " << std::hex << out[i] << " expected "
                    << rows[i];
    }
  }
  return wrong;
}

Quor_GLTexture Descriptor(gl::GLuint name) {
  Quor_GLTexture descriptor;
  descriptor.graphicsAPI = 1;
  descriptor.textureId = name;
  return descriptor;
}

class HostContextBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!host.available()) GTEST_SKIP() << "no WGL context here: " << host.why();
  }

  // The copy path of the compositor client: the host texture over the whole
  // of an unshared render texture, with the bounds exchanged as for OpenGL.
  std::shared_ptr<Quor::IRenderTexture> copy(Quor::IRenderingBackend& backend, gl::GLuint name, int width,
                                             int height) {
    auto texture = backend.createTextureFromPointer(Descriptor(name));
    if (!texture) return nullptr;
    auto target = backend.createRenderTexture(width, height, Quor::SharedTextureAccess::None);
    auto entity = backend.createEntity();
    entity->setShader(Quor::Shader::PureTexture);
    // Bounds (left 0, top 1, right 1, bottom 0), exchanged for OpenGL.
    entity->setMesh(Quor::CreateQuadMesh(backend, 0.0f, 0.0f, 1.0f, 1.0f));
    entity->setTexture(texture);
    auto camera = backend.createCamera(glm::mat4(1.0f), Quor::Optional<glm::ivec4>());
    target->createRenderPass(camera, entity)->drawAndWait(false);
    return target;
  }

  static gl::GLuint FramebufferOf(const Quor::IRenderTexture& target) {
    return dynamic_cast<const Quor::RenderTexture_OGL&>(target).framebuffer().get();
  }

  GlTestContext host;
};

TEST_F(HostContextBackend, WorksOnTheHostsContextAndNeverSwitchesIt) {
  QuorTest::LogCapture::instance().collect();
  auto backend = Quor::createBackendForTexture(Descriptor(0));
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->api().api, Quor::kBackendApiOpenGL);
  EXPECT_EQ(backend->getD3DDevice(), nullptr);
  EXPECT_EQ(ThrownText([&] { backend->getAdapterId(); }), "AdapterId not implemented");
  EXPECT_EQ(QuorTest::LogCapture::instance().count("GL Version: ", 'D'), 1);
  // The programs are GLSL 1.30: the context's own version string says 3.0 or later.
  const auto* version = reinterpret_cast<const char*>(gl::glGetString(gl::VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_GE(Quor::ParseGlVersion(version).major, 3) << version;

  auto& ogl = dynamic_cast<Quor::Backend_OGL_Win32&>(*backend);
  EXPECT_TRUE(ogl.hostContext());
  EXPECT_EQ(ogl.deviceContext(), nullptr);
  EXPECT_EQ(ogl.renderingContext(), nullptr);
  // Whatever the host has current stays current, another context or none.
  gl::WglContext other = host.makeSecondContext();
  ASSERT_NE(other, nullptr);
  gl::wglMakeCurrent(nullptr, nullptr);
  ogl.PlatformMakeCurrent();
  EXPECT_EQ(GlTestContext::current(), nullptr);
  host.makeCurrent();
  ogl.PlatformMakeCurrent();
  EXPECT_EQ(GlTestContext::current(), host.context());

  Quor_DX11Texture d3d;
  EXPECT_EQ(ThrownText([&] { Quor::Backend_OGL_Win32 wrong(d3d); }), "Non-gl texture passed to Backend_OGL_APPLE");
}

TEST_F(HostContextBackend, WithNoContextCurrentTheBackendIsNotMade) {
  // A host that submits from a thread without its context: the version
  // string is empty there, and construction fails with its text.
  GlTestContext::releaseCurrent();
  EXPECT_EQ(ThrownText([] { Quor::createBackendForTexture(Descriptor(0)); }), "no first period");
  host.makeCurrent();
}

TEST_F(HostContextBackend, CacheAndRestoreGiveBackTheHostsBindings) {
  const std::vector<uint32_t> rows = Pattern(4, 4);
  const gl::GLuint rectangle = GlTestContext::makeTexture(gl::TEXTURE_RECTANGLE, 4, 4, rows);
  const gl::GLuint plain = GlTestContext::makeTexture(gl::TEXTURE_2D, 4, 4, rows);
  gl::GLuint framebuffer = 0;
  gl::glGenFramebuffers(1, &framebuffer);
  gl::glBindFramebuffer(gl::FRAMEBUFFER, framebuffer);
  gl::GLuint vertexArray = 0;
  gl::glGenVertexArrays(1, &vertexArray);
  gl::glBindVertexArray(vertexArray);
  // Not part of the saved state, but the quads' creation must leave it alone.
  gl::GLuint arrayBuffer = 0;
  gl::glGenBuffers(1, &arrayBuffer);
  gl::glBindBuffer(gl::ARRAY_BUFFER, arrayBuffer);
  gl::glViewport(1, 2, 30, 40);
  gl::glEnable(gl::BLEND);
  gl::glBlendFunc(gl::SRC_ALPHA, 1 /* GL_ONE */);
  const Quor::GlState before = Quor::ReadGlState();

  auto backend = Quor::createBackendForTexture(Descriptor(plain));
  EXPECT_EQ(ThrownText([&] { backend->RestoreState(); }), "RestoreState called with no cache");
  backend->CacheState();
  EXPECT_EQ(ThrownText([&] { backend->CacheState(); }), "CacheState called with existing cache");
  ASSERT_NE(copy(*backend, rectangle, 4, 4), nullptr);
  ASSERT_NE(copy(*backend, plain, 8, 8), nullptr);
  EXPECT_NE(Quor::ReadGlState().framebuffer, framebuffer);
  backend->RestoreState();

  const Quor::GlState after = Quor::ReadGlState();
  EXPECT_EQ(after.framebuffer, before.framebuffer);
  EXPECT_EQ(after.program, before.program);
  EXPECT_EQ(after.textures[0], plain);
  EXPECT_EQ(after.textures[2], rectangle);
  EXPECT_EQ(after.textures[1], before.textures[1]);
  EXPECT_EQ(after.viewport, glm::ivec4(1, 2, 30, 40));
  EXPECT_EQ(after.vertexArray, vertexArray);
  EXPECT_TRUE(after.blendEnabled);
  EXPECT_EQ(after.blendSrc, gl::SRC_ALPHA);
  EXPECT_EQ(after.blendDst, 1u);
  gl::GLint boundArrayBuffer = 0;
  gl::glGetIntegerv(gl::ARRAY_BUFFER_BINDING, &boundArrayBuffer);
  EXPECT_EQ(static_cast<gl::GLuint>(boundArrayBuffer), arrayBuffer);
  EXPECT_EQ(ThrownText([&] { backend->RestoreState(); }), "RestoreState called with no cache");
}

TEST_F(HostContextBackend, HostTexturesOfBothKindsAreDetectedAndCopiedRowForRow) {
  struct Case {
    const char* name;
    gl::GLenum target;
    int32_t type;
  };
  const Case cases[] = {{"2D", gl::TEXTURE_2D, Quor::kTextureType2D},
                        {"rectangle", gl::TEXTURE_RECTANGLE, Quor::kTextureTypeRectangle}};
  const int width = 8;
  const int height = 6;
  const std::vector<uint32_t> rows = Pattern(width, height);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gl::GLuint name = GlTestContext::makeTexture(c.target, width, height, rows);
    gl::glBindTexture(c.target, 0);
    auto backend = Quor::createBackendForTexture(Descriptor(name));
    backend->CacheState();
    auto texture = backend->createTextureFromPointer(Descriptor(name));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(dynamic_cast<Quor::Texture_OGL&>(*texture).type(), c.type);
    EXPECT_EQ(texture->size(), glm::ivec2(width, height));

    // The rectangle program scales the quad's 0..1 coordinates by the
    // texture's size; the 2D program would sample one corner texel there.
    auto target = copy(*backend, name, width, height);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(WrongPixels(GlTestContext::readFramebuffer(FramebufferOf(*target), width, height), rows, width), 0);
    backend->RestoreState();
    gl::glDeleteTextures(1, &name);
  }
}

TEST_F(HostContextBackend, ADrawBindsNoTextureTheHostLetGoOf) {
  // The host's rectangle texture at the backend's construction, deleted by
  // the host before the next submission: the copy of a 2D eye must not bind
  // that name again (which makes a new texture of it, or is an error the
  // host then finds in its queue).
  const std::vector<uint32_t> rows = Pattern(4, 4);
  gl::GLuint gone = GlTestContext::makeTexture(gl::TEXTURE_RECTANGLE, 4, 4, rows);
  auto backend = Quor::createBackendForTexture(Descriptor(0));
  gl::glDeleteTextures(1, &gone);
  const gl::GLuint plain = GlTestContext::makeTexture(gl::TEXTURE_2D, 4, 4, rows);
  backend->CacheState();
  ASSERT_NE(copy(*backend, plain, 4, 4), nullptr);
  backend->RestoreState();
  EXPECT_FALSE(gl::glIsTexture(gone));
  EXPECT_EQ(gl::glGetError(), gl::ERROR_NONE);
  gl::GLint rectangle = -1;
  gl::glGetIntegerv(gl::TEXTURE_BINDING_RECTANGLE, &rectangle);
  EXPECT_EQ(rectangle, 0);
  gl::glDeleteTextures(1, &plain);
}

TEST_F(HostContextBackend, AHostsScissorAndFaceCullingNeitherClipNorDropTheCopy) {
  const int width = 8;
  const int height = 6;
  const std::vector<uint32_t> rows = Pattern(width, height);
  const gl::GLuint name = GlTestContext::makeTexture(gl::TEXTURE_2D, width, height, rows);
  // What a host may leave on: a one-pixel scissor box, and every face culled.
  gl::glEnable(gl::SCISSOR_TEST);
  GlTestContext::scissor(0, 0, 1, 1);
  gl::glEnable(gl::CULL_FACE);
  GlTestContext::cullFace(0x0408 /* GL_FRONT_AND_BACK */);

  auto backend = Quor::createBackendForTexture(Descriptor(name));
  backend->CacheState();
  auto target = copy(*backend, name, width, height);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(WrongPixels(GlTestContext::readFramebuffer(FramebufferOf(*target), width, height), rows, width), 0);
  backend->RestoreState();
  EXPECT_TRUE(gl::glIsEnabled(gl::SCISSOR_TEST));
  EXPECT_TRUE(gl::glIsEnabled(gl::CULL_FACE));
  gl::glDisable(gl::SCISSOR_TEST);
  gl::glDisable(gl::CULL_FACE);
  gl::glDeleteTextures(1, &name);
}

TEST_F(HostContextBackend, AnInvalidTextureNameGivesNoTextureAndOneErrorLine) {
  auto backend = Quor::createBackendForTexture(Descriptor(0));
  QuorTest::LogCapture::instance().collect();
  EXPECT_EQ(backend->createTextureFromPointer(Descriptor(4242)), nullptr);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Invalid GL texture id: 4242", 'E'), 1);
  QuorPublic::CompositorTexture metal;
  metal.graphicsAPI = 2;
  EXPECT_EQ(ThrownText([&] { backend->createTextureFromPointer(metal); }),
            "Invalid QuorPublic::CompositorTexture cast, expected: QuorPublic::GraphicsAPI::OpenGL instead of "
            "QuorPublic::GraphicsAPI::Metal");
}

TEST_F(HostContextBackend, FencesAreWaitedOnTheContextAndNeverDeferred) {
  auto backend = Quor::createBackendForTexture(Descriptor(0));
  std::unique_ptr<Quor::IFence> fence = backend->createFence();
  ASSERT_NE(fence, nullptr);
  EXPECT_FALSE(fence->deferrable());
  EXPECT_EQ(ThrownText([&] { fence->wait(); }), "");
}

TEST_F(HostContextBackend, SharedRenderTexturesWithoutTheInteropExtensionFail) {
  const char* extensions = gl::wglGetExtensionsStringEXT();
  if (Quor::HasExtension(extensions != nullptr ? extensions : "", "WGL_NV_DX_interop2")) {
    GTEST_SKIP() << "this system has WGL_NV_DX_interop2";
  }
  auto backend = Quor::createBackendForTexture(Descriptor(0));
  for (auto access : {Quor::SharedTextureAccess::Write, Quor::SharedTextureAccess::ReadWrite}) {
    EXPECT_EQ(ThrownText([&] { backend->createRenderTexture(64, 64, access); }),
              "WGL_NV_DX_interop2 extension not supported");
  }
  // An unshared one needs no extension.
  EXPECT_NE(backend->createRenderTexture(64, 64, Quor::SharedTextureAccess::None), nullptr);
}

TEST_F(HostContextBackend, DebugOutputIsInstalledOnlyWhenConfigured) {
  // Through the store, which every later read sees at once (a file written
  // behind its back is read again only seconds later).
  auto& config = Quor::ConfigFile::instance();
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured ? "configured" : "not configured");
    GlTestContext context;  // a context of its own each time: nothing enabled before
    ASSERT_TRUE(context.available()) << context.why();
    config.set(Quor::ConfigKeys::OPENGL_ENABLE_DEBUG_OUTPUT, configured ? "true" : "false", false);
    QuorTest::LogCapture::instance().collect();
    auto backend = Quor::createBackendForTexture(Descriptor(0));
    config.set(Quor::ConfigKeys::OPENGL_ENABLE_DEBUG_OUTPUT, "false", false);
    auto& ogl = dynamic_cast<Quor::Backend_OGL&>(*backend);
    const bool khrDebug = Quor::HasExtension(ogl.extensions(), "GL_KHR_debug");
    const bool enabled = configured && khrDebug;
    EXPECT_EQ(gl::glIsEnabled(gl::DEBUG_OUTPUT) != 0, enabled);
    // An error of the context's user reaches the log through the callback,
    // synchronously, only when it was installed.
    gl::glBindTexture(0x1234, 0);
    EXPECT_EQ(gl::glGetError(), gl::INVALID_ENUM);
    auto& logs = QuorTest::LogCapture::instance();
    const auto records = logs.collect();
    int enabledLines = 0, notSupportedLines = 0, messages = 0;
    for (const auto& record : records) {
      enabledLines += record.text.find("Enabled GL debug output") != std::string::npos;
      notSupportedLines +=
          record.text.find("Not enabling GL debug output because GL_KHR_debug is not supported") != std::string::npos;
      messages += record.text.find("GL Debug(") != std::string::npos;
    }
    EXPECT_EQ(enabledLines, enabled ? 1 : 0);
    EXPECT_EQ(notSupportedLines, configured && !khrDebug ? 1 : 0);
    if (enabled) {
      EXPECT_GE(messages, 1);
    } else {
      EXPECT_EQ(messages, 0);
    }
  }
}

}  // namespace
