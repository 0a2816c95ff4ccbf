// The compositor client's OpenGL path: a host's GL textures submitted as
// Quor_GLTexture on the thread whose context is current, against the
// scripted compositor peer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "compositor/QuorCompositorClient.h"
#include "render/gl/GlLoader.h"
#include "render/gl/GlTables.h"
#include "tests/support/ScriptedCompositor.h"
#include "tests/support/TestHeadset.h"
#include "tests/gl/GlTestContext.h"
#include "tests/support/D3D11TestDevice.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
namespace gl = Quor::gl;
using QuorPublic::ErrorCode;
using QuorTest::GlTestContext;

constexpr uint32_t kRed = 0xFF1408C8u;   // RGBA bytes c8 08 14 ff
constexpr uint32_t kBlue = 0xFFDC1E05u;  // 05 1e dc ff

bool HaveInterop() {
  const char* extensions = gl::wglGetExtensionsStringEXT();
  return Quor::HasExtension(extensions != nullptr ? extensions : "", "WGL_NV_DX_interop2");
}

class GlSubmitTest : public ::testing::Test {
 protected:
  GlSubmitTest() : peer(QuorTest::FreePort()) {
    QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(peer.port()) + "\n");
  }

  void SetUp() override {
    if (!host.available()) GTEST_SKIP() << "no WGL context here: " << host.why();
    client = std::make_unique<Quor::QuorCompositorClient>(std::make_shared<QuorTest::TestHeadset>());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!client->isConnected() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(client->isConnected());
    Quor::LayerResult result{};
    ASSERT_EQ(client->CreateLayer(Quor::CompositorLayerCreateInfo{}, &result), ErrorCode::None);
    QuorTest::LogCapture::instance().collect();
  }

  // A host texture of the peer's ideal size (64 x 48) in one colour.
  Quor_GLTexture texture(uint32_t colour) {
    Quor_GLTexture descriptor;
    descriptor.graphicsAPI = 1;
    descriptor.textureId = GlTestContext::makeTexture(gl::TEXTURE_2D, 64, 48, std::vector<uint32_t>(64 * 48, colour));
    return descriptor;
  }

  static Quor::LayerSubmitInfo frame(const Quor_GLTexture& leftEye, const Quor_GLTexture& rightEye) {
    Quor::LayerSubmitInfo submit;
    submit.layerId = 1;
    submit.left.texture = &leftEye;
    submit.right.texture = &rightEye;
    return submit;
  }

  // Submits a frame of a red left eye and a blue right eye (`info`).
  ErrorCode submitColouredEyes() {
    left = texture(kRed);
    right = texture(kBlue);
    info = frame(left, right);
    return client->submitGroup(&info, 1);
  }

  GlTestContext host;
  Quor_GLTexture left;
  Quor_GLTexture right;
  Quor::LayerSubmitInfo info;
  QuorTest::ScriptedCompositor peer;
  std::unique_ptr<Quor::QuorCompositorClient> client;
};

TEST_F(GlSubmitTest, BothEyesReachTheLayersSharedTexturesAndFlipAtOnce) {
  if (!HaveInterop()) GTEST_SKIP() << "no WGL_NV_DX_interop2 here";
  ASSERT_EQ(submitColouredEyes(), ErrorCode::None);
  // An OpenGL fence cannot be waited on later: the flip is done already.
  const Quor::LayerRegion region = *client->layerRegion(1);
  EXPECT_EQ(region.writeIndex, 1);

  QuorTest::D3D11TestDevice reader;
  ASSERT_TRUE(reader.ok()) << reader.error();
  const uint32_t expected[2] = {kRed, kBlue};
  for (int eye = 0; eye < 2; ++eye) {
    uint64_t handle = 0;
    std::memcpy(&handle, region.slots[Quor::LayerRegion::slotIndex(eye + 1, 0)].sharedTextureInfo, sizeof handle);
    ASSERT_NE(handle, 0u);
    const QuorTest::Pixels pixels = reader.read(reader.openShared(handle).get());
    ASSERT_EQ(pixels.size(), 64u * 48u);
    EXPECT_EQ(pixels[10 * 64 + 10], expected[eye]) << "eye " << eye;
  }
  // The host's context is untouched: still current, its texture binding back.
  EXPECT_EQ(GlTestContext::current(), host.context());
  gl::GLint bound = 0;
  gl::glGetIntegerv(gl::TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<gl::GLuint>(bound), right.textureId);
}

TEST_F(GlSubmitTest, AFailedFrameIsLoggedAndTheNextOneOnTheHostsThreadGoesOn) {
  if (!HaveInterop()) GTEST_SKIP() << "no WGL_NV_DX_interop2 here";
  struct Case {
    const char* what;
    std::function<ErrorCode()> submit;
    const char* logged;
  };
  // In this order: the interop device is opened at the first frame only, and
  // the second case needs the backend that the first case's next frame made.
  const Case cases[] = {
      // As a driver on another GPU than the device's; nothing of the refused
      // device is kept, so the next frame opens one.
      {"the interop device refused",
       [&] {
         QuorTest::SetEnv("QUOR_OPENGL32_REFUSE_DEVICES", "1");  // the stand-in's switch
         const ErrorCode code = submitColouredEyes();
         QuorTest::SetEnv("QUOR_OPENGL32_REFUSE_DEVICES", "");
         return code;
       },
       "Error submitting: null ptr of type "},
      // The host's context is current on the test's thread only: another
      // thread's submission reads no GL state there.
      {"a thread without the host's context",
       [&] {
         ErrorCode code = ErrorCode::None;
         std::thread([&] { code = client->submitGroup(&info, 1); }).join();
         return code;
       },
       "Error submitting: Unable to get src factor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.submit(), ErrorCode::UnknownError);
    EXPECT_EQ(QuorTest::LogCapture::instance().count(c.logged, 'E'), 1);
    EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::None);
    EXPECT_EQ(GlTestContext::current(), host.context());
  }
}

TEST_F(GlSubmitTest, AnInvalidTextureNameIsTheClientsOwnError) {
  if (!HaveInterop()) GTEST_SKIP() << "no WGL_NV_DX_interop2 here: the submission fails before the texture";
  Quor_GLTexture invalid;
  invalid.graphicsAPI = 1;
  invalid.textureId = 4242;
  Quor::LayerSubmitInfo submit = frame(invalid, invalid);
  EXPECT_EQ(client->submitGroup(&submit, 1), ErrorCode::Compositor_UnableToUseTexture);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Invalid GL texture id: 4242", 'E'), 1);
}

TEST_F(GlSubmitTest, WithoutTheInteropExtensionTheSubmissionFailsWithItsText) {
  if (HaveInterop()) GTEST_SKIP() << "this system has WGL_NV_DX_interop2";
  const Quor_GLTexture eye = texture(kRed);
  Quor::LayerSubmitInfo submit = frame(eye, eye);
  EXPECT_EQ(client->submitGroup(&submit, 1), ErrorCode::UnknownError);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Error submitting: WGL_NV_DX_interop2 extension not supported", 'E'),
            1);
}

}  // namespace
