// The Direct3D 11 backend. Its immediate context is used without locking:
// all calls of one backend come from one thread at a time (the host's render
// thread when the device is the host's), and CacheState/RestoreState keep the
// host's pipeline state intact around the backend's work.
#pragma once

#include <d3d11_4.h>

#include <map>
#include <memory>

#include "common/platform/Optional.h"
#include "render/core/RenderingBackendBase.h"
#include "render/core/Shader.h"
#include "render/d3d11/ByteTwins_D3D.h"
#include "render/d3d11/ComPtr.h"

namespace Quor {

class SavedPipelineState;
class ShaderProgram_D3D;

class Backend_D3D : public RenderingBackendBase {
 public:
  // Throws E_FAIL's text for a null device.
  explicit Backend_D3D(ComPtr<ID3D11Device> device);
  ~Backend_D3D() override;

  ID3D11Device* getD3DDevice() override { return device_.get(); }
  AdapterId getAdapterId() override;
  std::shared_ptr<ITexture> createTexture() override;
  std::shared_ptr<ITexture> createTextureFromPointer(const QuorPublic::CompositorTexture& descriptor) override;
  std::shared_ptr<IRenderTexture> createRenderTexture(int32_t width, int32_t height,
                                                      SharedTextureAccess access) override;
  std::shared_ptr<IEntity> createEntity() override;
  std::shared_ptr<IMesh> createMesh(std::vector<Vertex>&& vertices, std::vector<uint32_t>&& indices) override;
  std::shared_ptr<IRenderTarget> getBackbuffer() override { return nullptr; }

  // For the backend's resources and passes.
  const ComPtr<ID3D11Device>& device() const noexcept { return device_; }
  const ComPtr<ID3D11DeviceContext>& context() const noexcept { return context_; }
  // Created once, on first use.
  ID3D11RasterizerState* rasterizerState();
  ID3D11BlendState* alphaBlendState();
  ShaderProgram_D3D& shaderProgram(Shader kind);
  ByteTwins_D3D& byteTwins() noexcept { return byteTwins_; }

 protected:
  bool hasSavedState() const noexcept override { return savedState_ != nullptr; }
  void saveState() override;
  void restoreSavedState() override;
  std::unique_ptr<IFence> makeFence() override;
  std::shared_ptr<IRenderTexture> openShared(const SharedTextureInfo& info, SharedTextureAccess access) override;

 private:
  void releaseDevice() noexcept;

  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
  std::unique_ptr<SavedPipelineState> savedState_;
  Optional<ComPtr<ID3D11Device5>> device5_;
  Optional<ComPtr<ID3D11DeviceContext4>> context4_;
  Optional<AdapterId> adapterId_;
  ComPtr<ID3D11BlendState> alphaBlend_;
  ComPtr<ID3D11RasterizerState> rasterizer_;
  std::map<Shader, std::unique_ptr<ShaderProgram_D3D>> shaders_;
  ByteTwins_D3D byteTwins_;
};

}  // namespace Quor
