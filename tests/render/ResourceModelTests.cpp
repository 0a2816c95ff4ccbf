// The rules of the resource model that hold for every backend: render
// target locking and the lock cache, what a pass does around its backend's
// draw, texture refs, cameras, transforms, printers and backend choice.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "render/core/AdapterId.h"
#include "render/core/BackendFactory.h"
#include "render/core/DescriptorCast.h"
#include "render/core/ICamera.h"
#include "render/core/QuadMesh.h"
#include "render/core/Shader.h"
#include "render/core/SharedTextureAccess.h"
#include "render/image/Image.h"
#include "tests/render/FakeBackend.h"
#include "tests/support/LogCapture.h"

namespace {

using QuorTest::FakeBackend;
using QuorTest::FakePass;
using QuorTest::FakeRenderTexture;
using QuorTest::LogCapture;

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

struct ModelTest : ::testing::Test {
  void SetUp() override { LogCapture::instance().collect(std::chrono::milliseconds(20)); }

  std::shared_ptr<FakeRenderTexture> target(bool lockable = true) {
    backend->lockableTargets = lockable;
    return std::static_pointer_cast<FakeRenderTexture>(backend->createRenderTexture(4, 4, Quor::SharedTextureAccess::None));
  }
  // An entity drawing the colour texture of `source`.
  std::shared_ptr<Quor::IEntity> entityShowing(const std::shared_ptr<FakeRenderTexture>& source) {
    auto entity = backend->createEntity();
    entity->setTexture(source->getColorTexture());
    return entity;
  }

  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
};

TEST_F(ModelTest, LockAndUnlockFollowTheLockState) {
  auto texture = target();
  texture->lock();
  EXPECT_TRUE(texture->locked());
  EXPECT_EQ(ErrorText([&] { texture->lock(); }), "lock called multiple times on rendertexture");
  texture->unlock();
  EXPECT_FALSE(texture->locked());
  EXPECT_EQ(texture->platformLocks, 1);
  EXPECT_EQ(texture->platformUnlocks, 1);

  texture->unlock();  // never throws; logs instead
  EXPECT_EQ(LogCapture::instance().count("Unable to unlock texture: unlock called without lock", 'E'), 1);

  auto plain = target(false);
  EXPECT_EQ(ErrorText([&] { plain->lock(); }), "lock called on wrong item");
  plain->unlock();
  EXPECT_EQ(LogCapture::instance().count("Unable to unlock texture: unlock called on wrong item", 'E'), 1);

  texture->failUnlock = true;
  texture->lock();
  texture->unlock();
  EXPECT_FALSE(texture->locked());
  EXPECT_EQ(LogCapture::instance().count("Unable to unlock texture: interop unlock failed", 'E'), 1);
}

TEST_F(ModelTest, DestroyingALockedTargetWarns) {
  auto texture = target();
  texture->lock();
  texture.reset();
  EXPECT_EQ(LogCapture::instance().count("RenderTexture destructed while locked!", 'W'), 1);
}

TEST_F(ModelTest, PassLocksEveryTargetOnceAroundTheDrawAndUnlocksBeforeTheWait) {
  auto into = target();
  auto shown = target();
  auto pass = into->createRenderPass(nullptr, entityShowing(shown));
  // The same render texture again, as a child: still locked once.
  auto child = entityShowing(shown);
  auto parentEntity = pass->items().back().entity;
  parentEntity->addChild(child);
  pass->addEntity(entityShowing(into));  // the target itself, drawn as a texture

  auto* fake = static_cast<FakePass*>(pass.get());
  bool lockedDuringDraw = false;
  fake->onExecute = [&] { lockedDuringDraw = into->locked() && shown->locked(); };
  Quor::PassWait wait = pass->run(false, true);
  EXPECT_TRUE(lockedDuringDraw);
  EXPECT_FALSE(into->locked());
  EXPECT_FALSE(shown->locked());
  EXPECT_EQ(fake->fenceWaits, 0);  // the wait comes after the unlocks
  wait();
  EXPECT_EQ(fake->fenceWaits, 1);
  EXPECT_EQ(into->platformLocks, 1);
  EXPECT_EQ(shown->platformLocks, 1);
  EXPECT_EQ(shown->platformUnlocks, 1);
}

TEST_F(ModelTest, LockCacheHoldsTwentyTargets) {
  for (int distinct : {19, 20}) {  // plus the pass's own target
    auto into = target();
    auto pass = into->createRenderPass();
    std::vector<std::shared_ptr<FakeRenderTexture>> sources;
    for (int i = 0; i < distinct; ++i) {
      sources.push_back(target());
      pass->addEntity(entityShowing(sources.back()));
    }
    if (distinct + 1 <= 20) {
      EXPECT_NO_THROW(pass->drawAndWait(false));
    } else {
      EXPECT_EQ(ErrorText([&] { pass->drawAndWait(false); }), "Ran out of lock cache space");
      EXPECT_EQ(static_cast<FakePass*>(pass.get())->executions, 0);
    }
    // Either way nothing stays locked: a failed fill unlocks what it took.
    EXPECT_FALSE(into->locked());
    for (const auto& source : sources) EXPECT_FALSE(source->locked());
  }
}

TEST_F(ModelTest, PassResizesOnlyWhenTheTargetAsksForIt) {
  auto into = target(false);
  auto pass = into->createRenderPass();
  pass->run(false, false);
  EXPECT_TRUE(into->resizes.empty());
  EXPECT_EQ(LogCapture::instance().count("Render target resizing"), 0);

  into->wanted = glm::ivec2(8, 2);
  pass->run(false, false);
  ASSERT_EQ(into->resizes.size(), 1u);
  EXPECT_EQ(into->size(), glm::ivec2(8, 2));
  EXPECT_EQ(LogCapture::instance().count("Render target resizing from ivec2(4, 4) to ivec2(8, 2)", 'D'), 1);
}

TEST_F(ModelTest, FenceMismatchesAreLoggedOncePerPass) {
  auto into = target(false);
  auto pass = into->createRenderPass();
  auto* fake = static_cast<FakePass*>(pass.get());

  fake->fenceless = true;
  const auto start = std::chrono::steady_clock::now();
  pass->drawAndWait(false);  // the 10 ms fallback
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
  pass->drawAndWait(false);
  EXPECT_EQ(LogCapture::instance().count(", things will not go smoothly.", 'E'), 1);

  fake->fenceless = false;
  fake->alwaysFence = true;
  EXPECT_FALSE(pass->run(false, false));  // the needless fence is dropped
  pass->run(false, false);
  EXPECT_EQ(fake->fenceWaits, 0);
  EXPECT_EQ(LogCapture::instance().count("Backend returned needless fence", 'E'), 1);
}

TEST_F(ModelTest, TimedWaitsReportTheIntervalSinceThePreviousWaitCapped) {
  auto into = target(false);
  auto pass = into->createRenderPass();
  EXPECT_EQ(pass->drawAndWait(false).frameIntervalUs, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Below the cap the interval is the one that passed since the previous
  // wait (a loaded machine's 30 ms sleep may pass the cap, which then holds).
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(pass->drawAndWait(false).frameIntervalUs, 50000);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const Quor::VSyncTimingInfo timing = pass->drawAndWait(false);
  const auto passedUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);
  EXPECT_GE(timing.frameIntervalUs, 30000);
  EXPECT_LE(timing.frameIntervalUs, std::min<int64_t>(passedUs.count(), 50000));
  EXPECT_GT(timing.timestampNs, 0);
}

TEST_F(ModelTest, PassItemsRefuseNullsAndOtherBackends) {
  auto into = target(false);
  auto pass = into->createRenderPass();
  auto other = std::make_shared<FakeBackend>();
  EXPECT_EQ(ErrorText([&] { pass->addEntity(nullptr); }), "Null entity");
  EXPECT_EQ(ErrorText([&] { pass->addCamera(nullptr); }), "Null camera");
  EXPECT_EQ(ErrorText([&] { pass->addEntity(other->createEntity()); }), "Backend mismatch for entity");
  EXPECT_EQ(ErrorText([&] { pass->addCamera(other->createCamera(1.0f, {})); }), "Backend mismatch for camera");
  EXPECT_TRUE(pass->items().empty());

  auto withBoth = into->createRenderPass(backend->createCamera(glm::mat4(1.0f), {}), backend->createEntity());
  ASSERT_EQ(withBoth->items().size(), 2u);
  EXPECT_TRUE(withBoth->items()[0].camera);
  EXPECT_TRUE(withBoth->items()[1].entity);
}

TEST_F(ModelTest, ColourTextureLearnsItsOwnerWhenAskedForThroughTheRenderTexture) {
  auto texture = target();
  EXPECT_EQ(texture->getColorTexture()->getRenderTexture(), texture.get());
  auto plain = backend->createTexture();
  EXPECT_EQ(plain->getRenderTexture(), nullptr);
}

TEST_F(ModelTest, RefsOutliveTheirTextureAndTheLineIsLoggedOnce) {
  auto texture = backend->createTexture();
  auto first = texture->makeRef();
  auto second = texture->makeRef();
  auto gone = texture->makeRef();
  gone.reset();  // unlinks itself
  EXPECT_EQ(first->texture(), texture.get());
  texture.reset();
  EXPECT_EQ(LogCapture::instance().count("Texture destructed with outstanding references!", 'E'), 1);
  EXPECT_EQ(first->texture(), nullptr);
  EXPECT_EQ(second->texture(), nullptr);
  EXPECT_EQ(first->descriptor()->graphicsAPI, 1);
}

TEST_F(ModelTest, UploadsRecreateUnlessFormatLayersAndSizeRepeat) {
  auto texture = std::static_pointer_cast<QuorTest::FakeTexture>(backend->createTexture());
  Quor::Image image;
  EXPECT_EQ(ErrorText([&] { texture->updateFromImage(image); }), "Invalid image");
  image.allocate(Quor::ImageFormat::RGBA8, {2, 2}, 1);
  texture->updateFromImage(image);  // first upload
  texture->updateFromImage(image);  // same shape
  Quor::Image wider;
  wider.allocate(Quor::ImageFormat::RGBA8, {3, 2}, 1);
  texture->updateFromImage(wider);
  Quor::Image grey;
  grey.allocate(Quor::ImageFormat::R8, {3, 2}, 1);
  texture->updateFromImage(std::move(grey));
  EXPECT_EQ(texture->recreates, (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(texture->size(), glm::ivec2(3, 2));
  texture->valid = false;
  EXPECT_EQ(texture->size(), glm::ivec2(0, 0));

  const uint8_t notAnImage[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(ErrorText([&] { texture->updateFromEncodedImage(notAnImage); }), "Unknown image format");
}

TEST_F(ModelTest, PerspectiveCameraIsLeftHandedWithClipDepthMinusOneToOne) {
  auto camera = backend->createCamera(glm::radians(90.0f), {});
  const glm::mat4 p = camera->projection(2.0f);
  const float near = 0.01f, far = 100.0f;
  EXPECT_FLOAT_EQ(p[0][0], 0.5f);
  EXPECT_FLOAT_EQ(p[1][1], 1.0f);
  EXPECT_FLOAT_EQ(p[2][2], (far + near) / (far - near));
  EXPECT_FLOAT_EQ(p[2][3], 1.0f);
  EXPECT_FLOAT_EQ(p[3][2], -2.0f * far * near / (far - near));
  EXPECT_FLOAT_EQ(p[3][3], 0.0f);
  // A point on the near plane lands at depth -1, one on the far plane at 1.
  const glm::vec4 onNear = p * glm::vec4(0, 0, near, 1);
  const glm::vec4 onFar = p * glm::vec4(0, 0, far, 1);
  EXPECT_NEAR(onNear.z / onNear.w, -1.0f, 1e-4);
  EXPECT_NEAR(onFar.z / onFar.w, 1.0f, 1e-4);

  EXPECT_EQ(camera->projection(0.0f), glm::mat4(1.0f));
  EXPECT_EQ(LogCapture::instance().count("Bad projection: 1.5708 0 0.01 100", 'E'), 1);

  const glm::mat4 fixed = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
  EXPECT_EQ(backend->createCamera(fixed, {})->projection(0.0f), fixed);
}

TEST_F(ModelTest, CameraViewIsRotationTimesInverseTranslation) {
  auto camera = backend->createCamera(1.0f, glm::ivec4(1, 2, 3, 4));
  camera->setPosition(glm::vec3(1, 2, 3));
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  camera->setOrientation(turn);
  const glm::vec4 seen = camera->view() * glm::vec4(1, 2, 3, 1);  // the camera's own position
  EXPECT_NEAR(glm::length(glm::vec3(seen)), 0.0f, 1e-5);
  const glm::vec4 ahead = camera->view() * glm::vec4(1, 2, 4, 1);
  const glm::vec3 expected = glm::mat3_cast(turn) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(glm::distance(glm::vec3(ahead), expected), 0.0f, 1e-5);
  EXPECT_EQ(*camera->viewport(), glm::ivec4(1, 2, 3, 4));
}

TEST_F(ModelTest, ModelMatrixIsTranslationRotationScaleWithAnglesAboutXThenYThenZ) {
  Quor::EntityTransform transform;
  transform.setScale(glm::vec3(2, 3, 4));
  transform.setAngles(glm::vec3(0.3f, 0.5f, 0.7f));
  transform.setPosition(glm::vec3(5, 6, 7));
  const glm::mat4 identity(1.0f);
  const glm::mat4 expected = glm::translate(identity, glm::vec3(5, 6, 7)) *
                             glm::rotate(identity, 0.3f, glm::vec3(1, 0, 0)) *
                             glm::rotate(identity, 0.5f, glm::vec3(0, 1, 0)) *
                             glm::rotate(identity, 0.7f, glm::vec3(0, 0, 1)) *
                             glm::scale(identity, glm::vec3(2, 3, 4));
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(transform.model()[c][r], expected[c][r], 1e-5) << c << "," << r;
  }
  const glm::quat q = glm::angleAxis(1.0f, glm::normalize(glm::vec3(1, 1, 0)));
  transform.setOrientation(q);
  const glm::mat4 withQuaternion =
      glm::translate(identity, glm::vec3(5, 6, 7)) * glm::mat4_cast(q) * glm::scale(identity, glm::vec3(2, 3, 4));
  EXPECT_NEAR(glm::distance(transform.model()[0], withQuaternion[0]), 0.0f, 1e-5);
  EXPECT_NEAR(glm::distance(transform.model()[2], withQuaternion[2]), 0.0f, 1e-5);
}

TEST_F(ModelTest, ChildrenLoseTheirParentWithIt) {
  auto parent = backend->createEntity();
  auto child = backend->createEntity();
  parent->addChild(child);
  EXPECT_EQ(child->parent(), parent.get());
  EXPECT_EQ(ErrorText([&] { child->addChild(parent); }), "Entity cannot be its own descendant");
  parent.reset();
  EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(ModelTest, QuadHasTheCopyPathsCornersAndCoordinates) {
  Quor::CreateQuadMesh(*backend, 0.0f, 1.0f, 1.0f, 0.0f);  // the default bounds
  ASSERT_EQ(backend->lastVertices.size(), 4u);
  EXPECT_EQ(backend->lastIndices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
  const float expected[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}};  // x y u v
  for (int i = 0; i < 4; ++i) {
    const Quor::Vertex& v = backend->lastVertices[i];
    EXPECT_EQ(v.position[0], expected[i][0]);
    EXPECT_EQ(v.position[1], expected[i][1]);
    EXPECT_EQ(v.position[2], 0.0f);
    EXPECT_EQ(v.texRed[0], expected[i][2]);
    EXPECT_EQ(v.texRed[1], expected[i][3]);
    EXPECT_EQ(v.texGreen[1], v.texRed[1]);
    EXPECT_EQ(v.texBlue[0], v.texRed[0]);
    EXPECT_EQ(v.weight, 1.0f);
  }
}

TEST(RenderPrinters, EnumsAndAdapterIds) {
  struct {
    std::string printed;
    std::string expected;
  } cases[] = {
      {Quor::ToString(Quor::SharedTextureAccess::None), "Quor::SharedTextureAccess::None"},
      {Quor::ToString(Quor::SharedTextureAccess::ReadWrite), "Quor::SharedTextureAccess::ReadWrite"},
      {Quor::ToString(static_cast<Quor::SharedTextureAccess>(4)), "Quor::SharedTextureAccess(4)"},
      {Quor::ToString(Quor::Shader::PureTexture), "Quor::Shader::PureTexture"},
      {Quor::ToString(Quor::Shader::Chaperone), "Quor::Shader::Chaperone"},
      {Quor::ToString(static_cast<Quor::Shader>(-1)), "Quor::Shader(-1)"},
      {Quor::ToString(Quor::AdapterId{0xFFFFFFFFu, -2}), "Adapter(-2, 4294967295)"},
      {Quor::ToString(glm::ivec2(1440, 1600)), "ivec2(1440, 1600)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.printed, c.expected);
  EXPECT_EQ((Quor::AdapterId{1, 2}), (Quor::AdapterId{1, 2}));
  EXPECT_NE((Quor::AdapterId{1, 2}), (Quor::AdapterId{1, 3}));
}

TEST(BackendChoice, OnlyDirect3DAndOpenGLDescriptorsGetABackend) {
  QuorPublic::CompositorTexture metal;
  metal.graphicsAPI = 2;
  EXPECT_EQ(Quor::createBackendForTexture(metal), nullptr);
  EXPECT_EQ(Quor::createBackendForApi(Quor::AdapterId{}, 0), nullptr);

  Quor_GLTexture gl;
  gl.graphicsAPI = 1;
  EXPECT_EQ(ErrorText([&] { Quor::DescriptorCast<Quor_DX11Texture>(gl); }),
            "Invalid QuorPublic::CompositorTexture cast, expected: QuorPublic::GraphicsAPI::DirectX instead of "
            "QuorPublic::GraphicsAPI::OpenGL");
}

}  // namespace
