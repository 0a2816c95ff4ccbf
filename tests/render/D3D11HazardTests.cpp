// The Direct3D backend against Direct3D 11's binding hazards: a texture bound
// as a render target is never bound for reading at the same time (binding
// one unbinds the other), so the backend must neither lean on reading its
// own target nor leave the host's eye texture, which is the host's render
// target, meeting the pass's view of it when the host's state comes back.
#include <gtest/gtest.h>

#include <optional>

#ifndef _WIN32
#include <QuorD3D11Debug.h>
#endif

#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/QuadMesh.h"
#include "render/core/TextureDescriptors.h"
#include "tests/render/D3D11TestSupport.h"

namespace {

using QuorTest::D3DBackendTest;
using QuorTest::Pixels;
using QuorTest::Rgba;

// What the software device dropped as the debug layer would report it;
// nothing to read on Windows, where the debug layer reports itself.
std::optional<UINT64> DroppedCalls(ID3D11DeviceContext* context) {
#ifndef _WIN32
  UINT64 count = 0;
  UINT size = sizeof count;
  if (context->GetPrivateData(QUOR_D3D11_DROPPED_CALLS, &size, &count) == S_OK) return count;
#else
  (void)context;
#endif
  return std::nullopt;
}

// The compositor client's copy of a host eye that is still the host's render
// target, with the host's own texture bound for reading in slot 0.
TEST_F(D3DBackendTest, TheHostsEyeTextureComesBackAsItsRenderTargetWithItsBindingsWhole) {
  auto eye = host->texture(4, 4, Pixels(16, Rgba(10, 20, 30, 255)));
  auto other = host->texture(4, 4, Pixels(16, Rgba(1, 2, 3, 4)));
  Quor::ComPtr<ID3D11RenderTargetView> eyeTarget;
  Quor::ComPtr<ID3D11ShaderResourceView> otherView;
  ASSERT_EQ(host->device->CreateRenderTargetView(eye.get(), nullptr, eyeTarget.put()), S_OK);
  ASSERT_EQ(host->device->CreateShaderResourceView(other.get(), nullptr, otherView.put()), S_OK);
  ID3D11DeviceContext* c = host->context.get();
  ID3D11RenderTargetView* targets[1] = {eyeTarget.get()};
  ID3D11ShaderResourceView* views[1] = {otherView.get()};
  c->OMSetRenderTargets(1, targets, nullptr);
  c->PSSetShaderResources(0, 1, views);
  const std::optional<UINT64> before = DroppedCalls(c);

  auto backend = backendOnHost();
  backend->CacheState();
  auto shared = backend->createRenderTexture(4, 4, Quor::SharedTextureAccess::None);
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureTexture);
  entity->setMesh(Quor::CreateQuadMesh(*backend, 0.0f, 1.0f, 1.0f, 0.0f));
  Quor_DX11Texture descriptor;
  descriptor.texture = eye.get();
  entity->setTexture(backend->createTextureFromPointer(descriptor));
  auto pass = shared->createRenderPass(backend->createCamera(glm::mat4(1.0f), {}), entity);
  pass->drawAndWait(false);
  pass.reset();
  backend->RestoreState();

  Quor::ComPtr<ID3D11RenderTargetView> target;
  Quor::ComPtr<ID3D11ShaderResourceView> slot0;
  c->OMGetRenderTargets(1, target.put(), nullptr);
  c->PSGetShaderResources(0, 1, slot0.put());
  EXPECT_EQ(target.get(), eyeTarget.get());
  EXPECT_EQ(slot0.get(), otherView.get());
  EXPECT_EQ(host->read(nativeOf(shared)), Pixels(16, Rgba(10, 20, 30, 255)));
  // Neither the pass nor the restore bound a view of a render target.
  if (before) {
    EXPECT_EQ(DroppedCalls(c), before);
  }
}

// Drawing a render texture into itself reads nothing: Direct3D 11 binds the
// view of the target as null, whose samples are 0, so the quad writes
// transparent black over the cleared colour.
TEST_F(D3DBackendTest, ARenderTextureDrawnIntoItselfReadsAsNothing) {
  auto backend = backendOnHost();
  auto target = backend->createRenderTexture(4, 4, Quor::SharedTextureAccess::None);
  target->setClearColor(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  auto camera = backend->createCamera(glm::mat4(1.0f), {});
  auto none = backend->createEntity();
  target->createRenderPass(camera, none)->drawAndWait(true);
  ASSERT_EQ(host->read(nativeOf(target)), Pixels(16, Rgba(255, 0, 0, 255)));

  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureTexture);
  entity->setMesh(Quor::CreateQuadMesh(*backend, 0.0f, 1.0f, 1.0f, 0.0f));
  entity->setTexture(target->getColorTexture());
  backend->CacheState();
  target->createRenderPass(camera, entity)->drawAndWait(false);
  backend->RestoreState();
  EXPECT_EQ(host->read(nativeOf(target)), Pixels(16, 0));
}

}  // namespace
