#include "tests/render/D3D11TestSupport.h"

#include <cstring>

#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IMesh.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/QuadMesh.h"
#include "render/core/TextureDescriptors.h"
#include "render/d3d11/RenderTexture_D3D.h"
#include "tests/support/LogCapture.h"

namespace QuorTest {

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

std::shared_ptr<Quor::IMesh> MakeQuad(Quor::IRenderingBackend& backend, const QuadShape& shape) {
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  std::vector<Quor::Vertex> vertices;
  for (const auto& corner : corners) {
    Quor::Vertex v;
    v.position[0] = corner[0];
    v.position[1] = corner[1];
    v.position[2] = shape.z;
    for (int i = 0; i < 2; ++i) {
      v.texRed[i] = shape.red[i];
      v.texGreen[i] = shape.green[i];
      v.texBlue[i] = shape.blue[i];
    }
    v.weight = shape.weight;
    vertices.push_back(v);
  }
  return backend.createMesh(std::move(vertices), {0, 1, 2, 2, 3, 0});
}

Quor::Image SolidImage(const std::vector<uint32_t>& layerPixels, uint64_t side) {
  Quor::Image image;
  image.allocate(Quor::ImageFormat::RGBA8, {side, side}, layerPixels.size());
  for (size_t i = 0; i < layerPixels.size(); ++i) {
    for (uint64_t p = 0; p < side * side; ++p) std::memcpy(image.layer(i) + 4 * p, &layerPixels[i], 4);
  }
  return image;
}

std::shared_ptr<Quor::IRenderTexture> CopyAsTheClient(Quor::IRenderingBackend& backend, ID3D11Texture2D* source,
                                                      int width, int height, float left, float top, float right,
                                                      float bottom, Quor::SharedTextureAccess access) {
  auto target = backend.createRenderTexture(width, height, access);
  auto entity = backend.createEntity();
  entity->setShader(Quor::Shader::PureTexture);
  auto camera = backend.createCamera(glm::mat4(1.0f), {});
  entity->setMesh(Quor::CreateQuadMesh(backend, left, top, right, bottom));
  Quor_DX11Texture descriptor;
  descriptor.texture = source;
  entity->setTexture(backend.createTextureFromPointer(descriptor));
  backend.CacheState();
  auto pass = target->createRenderPass(camera, entity);
  pass->drawAndWait(false);
  pass.reset();
  backend.RestoreState();
  return target;
}

void D3DBackendTest::SetUp() {
  host = std::make_unique<D3D11TestDevice>();
  if (!host->ok()) {
#ifdef _WIN32
    GTEST_SKIP() << "no Direct3D 11 device on this system (" << host->error() << "): Wine needs an X display";
#else
    FAIL() << host->error();
#endif
  }
#ifdef _WIN32
  ASSERT_GE(host->featureLevel, D3D_FEATURE_LEVEL_11_0);
#endif
  hostTexture = host->texture(2, 2, Pixels(4, 0));
  LogCapture::instance().collect(std::chrono::milliseconds(20));
}

std::shared_ptr<Quor::IRenderingBackend> D3DBackendTest::backendOnHost() {
  Quor_DX11Texture descriptor;
  descriptor.texture = hostTexture.get();
  return Quor::createBackendForTexture(descriptor);
}

ID3D11Texture2D* D3DBackendTest::nativeOf(const std::shared_ptr<Quor::IRenderTexture>& texture) {
  return static_cast<Quor::RenderTexture_D3D&>(*texture).texture();
}

}  // namespace QuorTest
