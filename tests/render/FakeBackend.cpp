#include "tests/render/FakeBackend.h"

#include "common/errors/ThrowStream.h"
#include "render/image/Image.h"

namespace QuorTest {

namespace {

// A ref owns its descriptor, so it stays readable after the texture died.
struct FakeRef : Quor::TextureRef {
  explicit FakeRef(Quor::Texture* texture) : TextureRef(texture, &descriptor) {}
  Quor_GLTexture descriptor{};  // written before anyone reads it; the base keeps only its address
};

}  // namespace

std::unique_ptr<Quor::TextureRef> FakeTexture::makeRef() {
  auto ref = std::make_unique<FakeRef>(this);
  ref->descriptor.graphicsAPI = 1;
  ref->descriptor.textureId = 7;
  return ref;
}

void FakeTexture::upload(Quor::Image& image, bool releaseAfter, bool recreate) {
  recreates.push_back(recreate);
  setSize(glm::ivec2(static_cast<int>(image.size().width), static_cast<int>(image.size().height)));
  if (releaseAfter) image.release();
}

Quor::PassWait FakePass::execute(bool, bool wantFence) {
  ++executions;
  if (onExecute) onExecute();
  if ((wantFence && !fenceless) || alwaysFence) {
    return makeFenceWait(std::make_unique<FakeFence>(backendPtr(), &fenceWaits));
  }
  return nullptr;
}

FakeRenderTexture::FakeRenderTexture(std::shared_ptr<Quor::IRenderingBackend> backend, glm::ivec2 size,
                                     bool lockable)
    : RenderTextureBase(backend, size, lockable) {
  setColorTexture(std::make_shared<FakeTexture>(std::move(backend)));
  // The interop object stands for the platform lock of a texture that
  // crosses interfaces.
  struct CountingInterop : Quor::RenderTextureInterop {
    explicit CountingInterop(FakeRenderTexture* owner) : owner(owner) {}
    void lock() override { ++owner->platformLocks; }
    void unlock() override {
      ++owner->platformUnlocks;
      if (owner->failUnlock) Quor::ThrowStream("interop unlock failed").raise();
    }
    FakeRenderTexture* owner;
  };
  setInterop(std::make_unique<CountingInterop>(this));
}

std::unique_ptr<Quor::IRenderPass> FakeRenderTexture::createRenderPass() {
  return std::make_unique<FakePass>(backendPtr(), shared_from_this());
}

Quor::AdapterId FakeBackend::getAdapterId() { Quor::ThrowStream("AdapterId not implemented").raise(); }

std::unique_ptr<Quor::IFence> FakeBackend::createFence() {
  return std::make_unique<FakeFence>(shared_from_this(), &fenceWaits);
}

std::shared_ptr<Quor::ITexture> FakeBackend::createTexture() {
  return std::make_shared<FakeTexture>(shared_from_this());
}

std::shared_ptr<Quor::IRenderTexture> FakeBackend::createRenderTexture(int32_t width, int32_t height,
                                                                       Quor::SharedTextureAccess) {
  return std::make_shared<FakeRenderTexture>(shared_from_this(), glm::ivec2(width, height), lockableTargets);
}

std::shared_ptr<Quor::IEntity> FakeBackend::createEntity() { return std::make_shared<Quor::IEntity>(shared_from_this()); }

std::shared_ptr<Quor::IMesh> FakeBackend::createMesh(std::vector<Quor::Vertex>&& vertices,
                                                     std::vector<uint32_t>&& indices) {
  lastVertices = vertices;
  lastIndices = indices;
  auto mesh = std::make_shared<FakeMesh>(shared_from_this());
  mesh->count = static_cast<uint32_t>(indices.size());
  return mesh;
}

}  // namespace QuorTest
