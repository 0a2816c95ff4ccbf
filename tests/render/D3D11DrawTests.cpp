// What the six shader pairs, blending and cameras draw, through the
// module's own objects. On Linux the device runs its built-in programs; in
// the Windows build the module's compiled shader-model 4.0 bytecode draws on
// the system's Direct3D 11 (under Wine: its OpenGL-backed device).
#include <gtest/gtest.h>

#include <cmath>

#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/ITexture.h"
#include "render/core/QuadMesh.h"
#include "render/core/TextureDescriptors.h"
#include "tests/render/D3D11TestSupport.h"

namespace {

using QuorTest::D3DBackendTest;
using QuorTest::Pixels;
using QuorTest::QuadShape;
using QuorTest::Rgba;

constexpr int kSize = 4;
constexpr uint32_t kClear = Rgba(0, 0, 255, 255);

struct DrawTest : D3DBackendTest {
  void SetUp() override {
    D3DBackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    backend = backendOnHost();
    target = backend->createRenderTexture(kSize, kSize, Quor::SharedTextureAccess::None);
    target->setClearColor(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
  }
  std::shared_ptr<Quor::ITexture> textureOf(const Pixels& pixels, int width, int height) {
    Quor_DX11Texture descriptor;
    keep.push_back(host->texture(width, height, pixels));
    descriptor.texture = keep.back().get();
    return backend->createTextureFromPointer(descriptor);
  }
  // One pass: clear, an identity camera unless `camera` is false, the entity.
  Pixels draw(const std::shared_ptr<Quor::IEntity>& entity, bool camera = true) {
    auto pass = target->createRenderPass(camera ? backend->createCamera(glm::mat4(1.0f), {}) : nullptr, entity);
    pass->drawAndWait(true);
    return host->read(nativeOf(target));
  }
  static uint32_t Byte(float unit) { return static_cast<uint32_t>(std::lround(unit * 255.0f)); }

  std::shared_ptr<Quor::IRenderingBackend> backend;
  std::shared_ptr<Quor::IRenderTexture> target;
  std::vector<Quor::ComPtr<ID3D11Texture2D>> keep;
};

// Pixel centres of the 4x4 target in clip space: x = -0.75 + 0.5 * column,
// y = 0.75 - 0.5 * row.
float ClipX(int column) { return -0.75f + 0.5f * column; }
float ClipY(int row) { return 0.75f - 0.5f * row; }

TEST_F(DrawTest, EveryShaderPairComputesWhatItsKindSays) {
  const uint32_t texel = Rgba(200, 100, 50, 255);
  struct Case {
    Quor::Shader shader;
    std::function<void(DrawTest&, Quor::IEntity&)> setUp;
    std::function<uint32_t(int column, int row)> expected;
  } cases[] = {
      {Quor::Shader::PureTexture,
       [&](DrawTest& t, Quor::IEntity& e) {
         e.setTexture(t.textureOf({texel}, 1, 1));
         e.setColor(glm::vec4(0.5f, 1.0f, 0.25f, 1.0f));
         e.setMesh(QuorTest::MakeQuad(*t.backend, QuadShape{}));
       },
       [](int, int) { return Rgba(100, 100, 13, 255); }},
      {Quor::Shader::PureColor,
       [](DrawTest& t, Quor::IEntity& e) {
         e.setColor(glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
         e.setMesh(QuorTest::MakeQuad(*t.backend, QuadShape{}));
       },
       [](int, int) { return Rgba(64, 128, 191, 255); }},
      {Quor::Shader::ChromaticAberration,
       [](DrawTest& t, Quor::IEntity& e) {
         // Each channel at the centre of its own texel of a 4x1 texture.
         e.setTexture(t.textureOf({Rgba(200, 10, 20, 255), Rgba(30, 180, 40, 255), Rgba(50, 60, 160, 255),
                                   Rgba(0, 0, 0, 255)},
                                  4, 1));
         QuadShape quad;
         quad.red[0] = 0.125f;
         quad.green[0] = 0.375f;
         quad.blue[0] = 0.625f;
         quad.weight = 0.5f;
         e.setMesh(QuorTest::MakeQuad(*t.backend, quad));
       },
       [](int, int) { return Rgba(100, 90, 80, 255); }},
      {Quor::Shader::Text,
       [&](DrawTest& t, Quor::IEntity& e) {
         e.setTexture(t.textureOf({Rgba(128, 7, 7, 7)}, 1, 1));
         e.setColor(glm::vec4(0.9f, 0.9f, 0.9f, 0.5f));
         QuadShape quad;
         quad.green[0] = 0.2f;
         quad.green[1] = 0.4f;
         quad.blue[0] = 0.6f;
         e.setMesh(QuorTest::MakeQuad(*t.backend, quad));
       },
       [](int, int) { return Rgba(51, 102, 153, 64); }},
      {Quor::Shader::Skybox,
       [](DrawTest& t, Quor::IEntity& e) {
         // Faces +X, -X, +Y, -Y, +Z, -Z; the quad at z = 1 looks at +Z. Cube
         // filtering is seamless: faces of 8x8 texels keep the samples of
         // the middle of +Z clear of its neighbours.
         auto cube = t.backend->createTexture();
         cube->updateFromImage(QuorTest::SolidImage({Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255),
                                                     Rgba(0, 0, 255, 255), Rgba(255, 255, 0, 255),
                                                     Rgba(10, 120, 230, 255), Rgba(255, 0, 255, 255)},
                                                    8));
         e.setTexture(cube);
         QuadShape quad;
         quad.z = 1.0f;
         e.setMesh(QuorTest::MakeQuad(*t.backend, quad));
       },
       [](int, int) { return Rgba(10, 120, 230, 255); }},
      {Quor::Shader::Chaperone,
       [&](DrawTest& t, Quor::IEntity& e) {
         e.setTexture(t.textureOf({texel}, 1, 1));
         QuadShape quad;  // the plane's normal (0, 0, 1) in the green and blue coordinates
         quad.green[0] = 0.0f;
         quad.green[1] = 0.0f;
         quad.blue[0] = 1.0f;
         e.setMesh(QuorTest::MakeQuad(*t.backend, quad));
       },
       [&](int column, int row) {
         // Distance 0 from the plane: fade 0.2 - 0.2 * (2.5 * -0.2) = 0.3.
         const float distance = std::sqrt(ClipX(column) * ClipX(column) + ClipY(row) * ClipY(row));
         const float alpha = std::max(1.0f - 1.25f * distance, 0.3f);
         return (texel & 0x00FFFFFFu) | (Byte(alpha) << 24);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Quor::ToString(c.shader));
    auto entity = backend->createEntity();
    entity->setShader(c.shader);
    c.setUp(*this, *entity);
    const Pixels out = draw(entity);
    ASSERT_EQ(out.size(), static_cast<size_t>(kSize * kSize));
    for (int row = 0; row < kSize; ++row) {
      for (int column = 0; column < kSize; ++column) {
        const uint32_t expected = c.expected(column, row);
        EXPECT_TRUE(QuorTest::Near(out[row * kSize + column], expected, 2))
            << column << "," << row << ": " << QuorTest::Hex(out[row * kSize + column]) << " expected "
            << QuorTest::Hex(expected);
      }
    }
  }
}

TEST_F(DrawTest, AlphaBlendingMixesWithTheTargetAndOpaqueReplacesIt) {
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureColor);
  entity->setColor(glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  struct Case {
    int blendMode;
    uint32_t expected;
  } cases[] = {
      {0, Rgba(255, 0, 0, 128)},
      // colour: source alpha and one minus it; alpha: the larger of the two
      {1, Rgba(128, 0, 128, 255)},
  };
  for (const Case& c : cases) {
    entity->setBlendMode(c.blendMode);
    const Pixels out = draw(entity);
    for (uint32_t pixel : out) {
      EXPECT_TRUE(QuorTest::Near(pixel, c.expected)) << c.blendMode << ": " << QuorTest::Hex(pixel);
    }
  }
}

TEST_F(DrawTest, ChildrenDrawUnderTheirParentAndVisibilityAndMasksDecide) {
  // The parent covers the left half, its child moves a further 1 to the right.
  auto parent = backend->createEntity();
  parent->setShader(Quor::Shader::PureColor);
  parent->setColor(glm::vec4(1, 0, 0, 1));
  parent->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  parent->transform().setScale(glm::vec3(0.5f, 1.0f, 1.0f));
  parent->transform().setPosition(glm::vec3(-0.5f, 0.0f, 0.0f));
  auto child = backend->createEntity();
  child->setShader(Quor::Shader::PureColor);
  child->setColor(glm::vec4(0, 1, 0, 1));
  child->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  child->transform().setPosition(glm::vec3(2.0f, 0.0f, 0.0f));  // in the parent's space: scaled by 0.5
  parent->addChild(child);

  const uint32_t red = Rgba(255, 0, 0, 255), green = Rgba(0, 255, 0, 255);
  struct Case {
    int visibility;
    uint32_t mask;
    uint32_t left, right;
  } cases[] = {
      {0, 0xFFFFFFFFu, red, green},
      {1, 0xFFFFFFFFu, kClear, green},
      {2, 0xFFFFFFFFu, kClear, kClear},
      {0, 0u, kClear, green},  // the parent's mask shares no bit with the camera's
  };
  for (const Case& c : cases) {
    parent->setVisibility(c.visibility);
    parent->setLayerMask(c.mask);
    const Pixels out = draw(parent);
    for (int row = 0; row < kSize; ++row) {
      EXPECT_TRUE(QuorTest::Near(out[row * kSize + 0], c.left)) << c.visibility << " " << QuorTest::Hex(out[row * kSize]);
      EXPECT_TRUE(QuorTest::Near(out[row * kSize + 3], c.right)) << c.visibility << " " << QuorTest::Hex(out[row * kSize + 3]);
    }
  }
}

TEST_F(DrawTest, APassWithoutACameraKeepsTheViewportAndDrawsWithTheIdentity) {
  D3D11_VIEWPORT hostViewport{0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 1.0f};
  host->context->RSSetViewports(1, &hostViewport);
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureColor);
  entity->setColor(glm::vec4(0, 1, 0, 1));
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  const Pixels out = draw(entity, false);

  const auto viewports = QuorTest::BoundViewports(host->context.get());
  ASSERT_EQ(viewports.size(), 1u);
  EXPECT_EQ(viewports[0].Width, 2.0f);
  EXPECT_EQ(viewports[0].Height, 2.0f);
  EXPECT_EQ(viewports[0].MaxDepth, 1.0f);
  // The clip square fills the host's viewport: the top-left 2x2 only.
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      const uint32_t expected = row < 2 && column < 2 ? Rgba(0, 255, 0, 255) : kClear;
      EXPECT_TRUE(QuorTest::Near(out[row * kSize + column], expected)) << column << "," << row;
    }
  }
}

TEST_F(DrawTest, ACameraViewportAndPerspectivePlaceTheEntity) {
  // A camera 2 units behind the origin, 90 degrees vertically, drawing into
  // the top-right quarter of an 8x8 target: the unit quad at z = 0 spans the
  // middle half of that 4x4 viewport, columns 5 and 6, rows 1 and 2.
  auto camera = backend->createCamera(glm::radians(90.0f), glm::ivec4(4, 0, 8, 4));
  camera->setPosition(glm::vec3(0.0f, 0.0f, -2.0f));
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureColor);
  entity->setColor(glm::vec4(1, 1, 0, 1));
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  auto big = backend->createRenderTexture(8, 8, Quor::SharedTextureAccess::None);
  big->setClearColor(glm::vec4(0, 0, 1, 1));
  auto pass = big->createRenderPass(camera, entity);
  pass->drawAndWait(true);
  const Pixels out = host->read(nativeOf(big));
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const bool inside = (column == 5 || column == 6) && (row == 1 || row == 2);
      const uint32_t expected = inside ? Rgba(255, 255, 0, 255) : kClear;
      EXPECT_TRUE(QuorTest::Near(out[row * 8 + column], expected)) << column << "," << row;
    }
  }
}

// Uploads of the formats that cannot be read back as 4-byte pixels, drawn:
// an R8 image samples as (r, 0, 0, 1); a DXT1 image of 2x2 blocks, each of
// one colour, needs the row pitch of a row of blocks to land every block in
// its quadrant.
TEST_F(DrawTest, UploadedR8AndDxt1ImagesDrawTheirTexels) {
  struct Case {
    Quor::ImageFormat format;
    uint64_t side;
    std::vector<uint8_t> bytes;
    uint32_t quadrants[4];  // top left, top right, bottom left, bottom right
  };
  // A BC1 block of one colour: colour0 (RGB 5:6:5) above colour1 = 0, every
  // index 0.
  auto block = [](uint16_t rgb565) {
    return std::vector<uint8_t>{static_cast<uint8_t>(rgb565), static_cast<uint8_t>(rgb565 >> 8), 0, 0, 0, 0, 0, 0};
  };
  std::vector<uint8_t> blocks;
  for (uint16_t colour : {uint16_t{0xF800}, uint16_t{0x07E0}, uint16_t{0x001F}, uint16_t{0xFFFF}}) {
    const auto one = block(colour);
    blocks.insert(blocks.end(), one.begin(), one.end());
  }
  const uint32_t grey = Rgba(200, 0, 0, 255);
  const Case cases[] = {
      {Quor::ImageFormat::R8, 1, {200}, {grey, grey, grey, grey}},
      {Quor::ImageFormat::DXT1, 8, blocks,
       {Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255), Rgba(0, 0, 255, 255), Rgba(255, 255, 255, 255)}},
  };
  for (const Case& c : cases) {
    Quor::Image image;
    image.allocate(c.format, {c.side, c.side}, 1);
    ASSERT_EQ(image.layerBytes(), c.bytes.size());
    std::memcpy(image.layer(0), c.bytes.data(), c.bytes.size());
    auto entity = backend->createEntity();
    auto texture = backend->createTexture();
    texture->updateFromImage(image);
    entity->setTexture(texture);
    // Texture row 0 at the top of the target.
    entity->setMesh(Quor::CreateQuadMesh(*backend, 0.0f, 0.0f, 1.0f, 1.0f));
    const Pixels out = draw(entity);
    for (int row = 0; row < kSize; ++row) {
      for (int column = 0; column < kSize; ++column) {
        const uint32_t expected = c.quadrants[(row < 2 ? 0 : 2) + (column < 2 ? 0 : 1)];
        const uint32_t got = out[row * kSize + column];
        EXPECT_TRUE(QuorTest::Near(got, expected, 2))
            << static_cast<int>(c.format) << " " << column << "," << row << ": " << QuorTest::Hex(got);
      }
    }
  }
}

}  // namespace
