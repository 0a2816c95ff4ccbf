// The OpenGL backend: OpenGL 3.0 with GLSL 1.30 programs, every call through
// the entry points of GlLoader. In host-context mode it uses the context
// current on the calling thread (the host's render thread) and re-reads that
// context's bindings before each operation; with a context of its own it
// makes that context current before each operation. Shared render textures
// are Direct3D textures of an interop device, drawn through
// WGL_NV_DX_interop2.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "common/platform/Optional.h"
#include "render/core/RenderingBackendBase.h"
#include "render/core/TextureDescriptors.h"
#include "render/gl/GlContext.h"
#include "render/gl/GlProgram.h"
#include "render/gl/GlState.h"

namespace Quor {

class DXInteropInfo;

class Backend_OGL : public RenderingBackendBase {
 public:
  Backend_OGL(bool hostContext, std::unique_ptr<IWindow> window);
  // Logs "Backend must clear resources" while programs are still cached.
  ~Backend_OGL() override;

  ID3D11Device* getD3DDevice() override { return nullptr; }
  AdapterId getAdapterId() override;
  std::shared_ptr<ITexture> createTexture() override;
  std::shared_ptr<ITexture> createTextureFromPointer(const QuorPublic::CompositorTexture& descriptor) override;
  std::shared_ptr<IRenderTexture> createRenderTexture(int32_t width, int32_t height,
                                                      SharedTextureAccess access) override;
  std::shared_ptr<IEntity> createEntity() override;
  std::shared_ptr<IMesh> createMesh(std::vector<Vertex>&& vertices, std::vector<uint32_t>&& indices) override;
  std::shared_ptr<IRenderTarget> getBackbuffer() override;

  virtual void PlatformMakeCurrent() = 0;
  virtual glm::ivec2 getWindowSize();
  virtual void PlatformReleaseCurrent() = 0;
  virtual void PlatformSwapBuffers() = 0;
  virtual void fillGlTextureInfo(Quor_GLTexture& info) = 0;

  // Runs `work(GlContext&)` on the context: at once inside an operation
  // already running, else after making the context current (own context)
  // or re-reading the host's bindings (host context). Each operation starts
  // wanting what is bound: a draw applies the whole desired record, and a
  // name an earlier operation wanted (a host texture of another kind, which
  // the host may have deleted since) must not be bound again.
  template <class Work>
  decltype(auto) onContext(Work&& work) {
    if (invocation_ != nullptr) return work(*invocation_);
    if (hostContext_) tracked_ = ReadGlState();
    desired_ = tracked_;
    GlContext context(*this, tracked_, desired_);
    Invocation active(*this, context);
    PlatformMakeCurrent();
    return work(context);
  }

  bool hostContext() const noexcept { return hostContext_; }
  // The kind's programs, built on first use (on the context).
  const GlProgram& program(Shader kind, int variant);
  // The interop device shared by this backend's interop textures; made
  // again once the last of them is gone.
  std::shared_ptr<DXInteropInfo> interopDevice();
  // The extension list of the context, as read at construction.
  const std::string& extensions() const noexcept { return extensions_; }

 protected:
  bool hasSavedState() const noexcept override { return saved_.has_value(); }
  void saveState() override;
  void restoreSavedState() override;
  std::unique_ptr<IFence> makeFence() override;
  std::shared_ptr<IRenderTexture> openShared(const SharedTextureInfo& info, SharedTextureAccess access) override;

  // The common end of construction: make current, log the version and
  // extensions, debug output when configured, read the state. Called by the
  // platform class once its context exists.
  void initialiseContext();
  void clearPrograms() noexcept;

 private:
  class Invocation {
   public:
    Invocation(Backend_OGL& backend, GlContext& context) : backend_(backend) { backend_.invocation_ = &context; }
    ~Invocation() { backend_.invocation_ = nullptr; }
    Invocation(const Invocation&) = delete;
    Invocation& operator=(const Invocation&) = delete;

   private:
    Backend_OGL& backend_;
  };

  std::shared_ptr<IRenderTexture> makeRenderTexture(int32_t width, int32_t height, SharedTextureAccess access,
                                                    const SharedTextureInfo* opened);
  std::string readExtensions();

  bool hostContext_;
  GlContext* invocation_ = nullptr;
  GlState tracked_;
  GlState desired_;
  Optional<GlState> saved_;
  std::shared_ptr<GlProgramCache> programs_ = std::make_shared<GlProgramCache>();
  std::weak_ptr<DXInteropInfo> interop_;
  std::string extensions_;
};

}  // namespace Quor
