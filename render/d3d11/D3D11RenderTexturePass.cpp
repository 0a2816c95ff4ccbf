/*
 * Draws a scene's items into one render target view on the immediate context. execute binds the
 * target and the state that the whole pass shares, then hands two callbacks to the walk over the
 * items: one sets a camera's viewport and returns its matrix, the other draws one entity.
 * drawEntity checks ownership before it touches the context, then binds constants, shaders,
 * blending and texture, and issues the mesh's draw last.
 */
#include "render/d3d11/D3D11RenderTexturePass.h"

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/core/ICamera.h"
#include "render/core/IRenderTarget.h"
#include "render/d3d11/Backend_D3D.h"
#include "render/d3d11/Entity_D3D.h"
#include "render/d3d11/Mesh_D3D.h"
#include "render/d3d11/ShaderProgram_D3D.h"
#include "render/d3d11/Texture_D3D.h"

namespace Quor {
namespace {

// Takes the clip depth -1..1 of the cameras' projections to 0..1:
// z' = 0.5 z + 0.5 w.
glm::mat4 DepthRange() {
  // glm indexes column first, so d[3][2] is what w adds to z. With w = 2, z = -2 becomes 0 and z =
  // 2 becomes 2, which are depths 0 and 1 after the divide.
  glm::mat4 d(1.0f);
  d[2][2] = 0.5f;
  d[3][2] = 0.5f;
  return d;
}

bool SameViewport(const D3D11_VIEWPORT& a, const D3D11_VIEWPORT& b) {
  return a.TopLeftX == b.TopLeftX && a.TopLeftY == b.TopLeftY && a.Width == b.Width && a.Height == b.Height &&
         a.MinDepth == b.MinDepth && a.MaxDepth == b.MaxDepth;
}

}  // namespace

D3D11RenderTexturePass::D3D11RenderTexturePass(std::shared_ptr<IRenderingBackend> backend,
                                               std::shared_ptr<IRenderTarget> target, ComPtr<ID3D11Device> device,
                                               ComPtr<ID3D11DeviceContext> context, ID3D11RenderTargetView* view)
    : D3D11RenderPass(std::move(backend), std::move(target), std::move(device), std::move(context)), view_(view) {}

// Without a view nothing is drawn and only a warning is logged, but the fence request is still
// honoured.
PassWait D3D11RenderTexturePass::execute(bool clear, bool wantFence) {
  auto& d3d = static_cast<Backend_D3D&>(*backend());
  ID3D11DeviceContext* c = context();
  if (!view_) {
    LogStream(LogLevel::Warning, "D3D11RenderPass has no render target");
  } else {
    ID3D11RenderTargetView* views[1] = {view_.get()};
    // No depth view is bound, so no depth test rejects pixels and later draws cover earlier ones.
    c->OMSetRenderTargets(1, views, nullptr);
    c->RSSetState(d3d.rasterizerState());
    // The host's tessellation and geometry stages would run between these
    // shaders and change or drop what they draw; the saved state gives them
    // back.
    c->HSSetShader(nullptr, nullptr, 0);
    c->DSSetShader(nullptr, nullptr, 0);
    c->GSSetShader(nullptr, nullptr, 0);
    if (clear) {
      const glm::vec4 colour = target()->clearColor();
      const FLOAT rgba[4] = {colour.r, colour.g, colour.b, colour.a};
      // The clear covers the whole view whatever the viewport, so it must run once, before the
      // first camera.
      c->ClearRenderTargetView(view_.get(), rgba);
    }

    // The viewport bound on entry is not known to the pass, so the flag forces the first camera to
    // set its own even if it equals the zeroed lastViewport.
    bool viewportSet = false;
    D3D11_VIEWPORT lastViewport{};
    const auto setCamera = [&](const ICamera& camera) {
      const glm::ivec2 size = target()->size();
      // The rectangle holds left, top, right and bottom, not a size: (100, 50, 740, 530) gives a
      // viewport of 640 x 480 at (100, 50).
      const glm::ivec4 rect = camera.viewport() ? *camera.viewport() : glm::ivec4(0, 0, size.x, size.y);
      D3D11_VIEWPORT viewport{};
      viewport.TopLeftX = static_cast<FLOAT>(rect.x);
      viewport.TopLeftY = static_cast<FLOAT>(rect.y);
      viewport.Width = static_cast<FLOAT>(rect.z - rect.x);
      viewport.Height = static_cast<FLOAT>(rect.w - rect.y);
      viewport.MinDepth = 0.0f;
      viewport.MaxDepth = 0.0f;
      if (!viewportSet || !SameViewport(viewport, lastViewport)) {
        c->RSSetViewports(1, &viewport);
        lastViewport = viewport;
        viewportSet = true;
      }
      // The aspect comes from the viewport, not the target: the left half of a 2000 x 1000 target
      // gives 1, not 2.
      const float aspect = viewport.Width / viewport.Height;
      return DepthRange() * camera.projection(aspect) * camera.view();
    };
    drawItems(setCamera, [&](IEntity& entity, const glm::mat4& mvp, const glm::mat4& model) {
      drawEntity(d3d, entity, mvp, model);
    });
  }
  // This comes after the draws so that a fence covers them.
  return fenceWaitIfWanted(wantFence);
}

void D3D11RenderTexturePass::drawEntity(Backend_D3D& backend, IEntity& entity, const glm::mat4& mvp,
                                        const glm::mat4& model) {
  // Another backend's objects belong to another device, whose objects may
  // not be bound on this context.
  auto* mesh = dynamic_cast<Mesh_D3D*>(entity.mesh().get());
  // An entity without a mesh fails here too, since the cast of a null pointer gives null.
  if (mesh == nullptr || mesh->backend() != &backend) ThrowStream("Backend mismatch for mesh").raise();
  auto* d3dEntity = dynamic_cast<Entity_D3D*>(&entity);
  if (d3dEntity == nullptr || d3dEntity->backend() != &backend) ThrowStream("Backend mismatch for entity").raise();
  // An entity may have no texture; it then skips the binding step below.
  Texture_D3D* texture = nullptr;
  if (entity.texture()) {
    texture = dynamic_cast<Texture_D3D*>(entity.texture().get());
    if (texture == nullptr || texture->backend() != &backend) ThrowStream("Backend mismatch for texture").raise();
  }
  d3dEntity->writeConstants(mvp, model);
  ID3D11DeviceContext* c = context();
  backend.shaderProgram(entity.shader()).setActive(c);
  // Blending is set for each entity because the one before may have left the other state. Modes
  // other than 1 get the default state, which overwrites the target.
  if (entity.blendMode() == 1) {
    c->OMSetBlendState(backend.alphaBlendState(), nullptr, 0xFFFFFFFFu);
  } else {
    c->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
  }
  if (texture != nullptr) {
    texture->prepareForSampling(c);
    ID3D11ShaderResourceView* views[1] = {texture->shaderResourceView()};
    ID3D11SamplerState* samplers[1] = {texture->sampler()};
    c->PSSetShaderResources(0, 1, views);
    c->PSSetSamplers(0, 1, samplers);
  }
  mesh->draw();
}

}  // namespace Quor
