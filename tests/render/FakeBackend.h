// A backend of the resource model without a graphics interface, for the
// rules that live in render/core: lockable render textures that count their
// platform locks, passes that record what they were asked to do, and fences
// that count their waits.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/core/IEntity.h"
#include "render/core/IFence.h"
#include "render/core/IMesh.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderingBackend.h"
#include "render/core/RenderTextureBase.h"
#include "render/core/Texture.h"
#include "render/core/TextureRef.h"

namespace QuorTest {

class FakeFence : public Quor::IFence {
 public:
  FakeFence(std::shared_ptr<Quor::IRenderingBackend> backend, int* waits)
      : IFence(std::move(backend), false), waits_(waits) {}
  void wait() override { ++*waits_; }

 private:
  int* waits_;
};

class FakeTexture : public Quor::Texture {
 public:
  using Texture::Texture;
  bool isValid() const override { return valid; }
  std::unique_ptr<Quor::TextureRef> makeRef() override;
  void upload(Quor::Image& image, bool releaseAfter, bool recreate) override;

  bool valid = true;
  std::vector<bool> recreates;  // one entry per upload
  using Texture::setSize;
};

// What the fake pass's execute does: log entries and, with wantFence, hand
// back a fence wait unless fenceless is set.
class FakePass : public Quor::IRenderPass {
 public:
  using IRenderPass::IRenderPass;
  Quor::PassWait execute(bool clear, bool wantFence) override;

  bool fenceless = false;       // execute gives no wait function even when asked
  bool alwaysFence = false;     // execute gives one even when not asked
  std::function<void()> onExecute;
  int fenceWaits = 0;
  int executions = 0;
};

class FakeRenderTexture : public Quor::RenderTextureBase {
 public:
  FakeRenderTexture(std::shared_ptr<Quor::IRenderingBackend> backend, glm::ivec2 size, bool lockable);
  std::unique_ptr<Quor::IRenderPass> createRenderPass() override;
  using IRenderTarget::createRenderPass;
  glm::ivec2 preferredSize(glm::ivec2 current) override { return wanted.x > 0 ? wanted : current; }
  void resize(glm::ivec2 size) override { resizes.push_back(size); }

  glm::ivec2 wanted{0, 0};
  std::vector<glm::ivec2> resizes;
  int platformLocks = 0;
  int platformUnlocks = 0;
  bool failUnlock = false;
};

class FakeMesh : public Quor::IMesh {
 public:
  using IMesh::IMesh;
  uint32_t indexCount() const override { return count; }
  uint32_t count = 0;
};

class FakeBackend : public Quor::IRenderingBackend {
 public:
  FakeBackend() : IRenderingBackend(Quor::BackendApi{2, 1}, nullptr) {}

  ID3D11Device* getD3DDevice() override { return nullptr; }
  Quor::AdapterId getAdapterId() override;
  void CacheState() override {}
  void RestoreState() override {}
  std::unique_ptr<Quor::IFence> createFence() override;
  std::shared_ptr<Quor::ITexture> createTexture() override;
  std::shared_ptr<Quor::ITexture> createTextureFromPointer(const QuorPublic::CompositorTexture&) override {
    return createTexture();
  }
  std::shared_ptr<Quor::IRenderTexture> createRenderTexture(int32_t width, int32_t height,
                                                            Quor::SharedTextureAccess access) override;
  std::shared_ptr<Quor::IRenderTexture> openSharedRenderTexture(const Quor::SharedTextureInfo*,
                                                                Quor::SharedTextureAccess) override {
    return nullptr;
  }
  std::shared_ptr<Quor::IEntity> createEntity() override;
  std::shared_ptr<Quor::IMesh> createMesh(std::vector<Quor::Vertex>&& vertices,
                                          std::vector<uint32_t>&& indices) override;
  std::shared_ptr<Quor::IRenderTarget> getBackbuffer() override { return nullptr; }

  // createRenderTexture makes lockable textures unless this is cleared.
  bool lockableTargets = true;
  int fenceWaits = 0;
  std::vector<Quor::Vertex> lastVertices;
  std::vector<uint32_t> lastIndices;
};

}  // namespace QuorTest
