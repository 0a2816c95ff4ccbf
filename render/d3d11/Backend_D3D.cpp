/*
 * Implements the backend over one Direct3D 11 device and its immediate context, and passes both,
 * with a shared pointer to itself, to the textures, meshes, entities and fences it makes. Pipeline
 * states, shader programs, the adapter id and the 11.4 interfaces are obtained on first request
 * and kept for later calls. Between saveState and restoreSavedState it holds the host's pipeline
 * state, and a state still held at destruction is put back then.
 */
#include "render/d3d11/Backend_D3D.h"

#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/core/DescriptorCast.h"
#include "render/core/IFence.h"
#include "render/d3d11/Entity_D3D.h"
#include "render/d3d11/Fence_D3D.h"
#include "render/d3d11/Fence_D3D_11_4.h"
#include "render/d3d11/HResultCheck.h"
#include "render/d3d11/Mesh_D3D.h"
#include "render/d3d11/RenderTexture_D3D.h"
#include "render/d3d11/SavedPipelineState.h"
#include "render/d3d11/ShaderProgram_D3D.h"
#include "render/d3d11/Texture_D3D.h"

namespace Quor {
namespace {

ComPtr<ID3D11DeviceContext> ImmediateContextOf(const ComPtr<ID3D11Device>& device) {
  // Runs inside the constructor's initializer list, so a null device fails here, before the call
  // below would dereference it.
  if (!device) ThrowHResult(E_FAIL, nullptr);
  ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.put());
  if (!context) ThrowHResult(E_FAIL, nullptr);
  return context;
}

// One query of a 11.4 interface, logged and cached as null when it fails.
template <class Interface, class Source>
ComPtr<Interface> QueryOptional(const ComPtr<Source>& source, const char* name) {
  // A missing interface is an expected answer on older systems, so it is returned as an empty
  // pointer and not thrown.
  ComPtr<Interface> result;
  const HRESULT hr = source.as(result);
  if (FAILED(hr) || !result) {
    LogStream(LogLevel::Debug, name) << " not available " << HResultToString(hr);
    result.reset();
  }
  return result;
}

}  // namespace

// The context is read from device_, not from the moved-from parameter. Members are initialized in
// the order of their declaration, so device_ must stay declared before context_.
Backend_D3D::Backend_D3D(ComPtr<ID3D11Device> device)
    : RenderingBackendBase(BackendApi{2, kBackendApiD3D11}, nullptr),
      device_(std::move(device)),
      context_(ImmediateContextOf(device_)) {}

Backend_D3D::~Backend_D3D() {
  // What was made from the device is released before the device itself, and the host's state is
  // put back in between, while the device is still held.
  rasterizer_.reset();
  alphaBlend_.reset();
  context_.reset();
  shaders_.clear();
  byteTwins_ = ByteTwins_D3D();
  // A state the host never got back: the saved state holds its own
  // reference to the context.
  if (savedState_) {
    savedState_->restore();
    savedState_.reset();
  }
  releaseDevice();
}

void Backend_D3D::releaseDevice() noexcept {
  context4_.reset();
  device5_.reset();
  device_.reset();
}

AdapterId Backend_D3D::getAdapterId() {
  // A device stays on one adapter for its whole life, so a single lookup is enough. The id is
  // stored only after every step has succeeded; after a failure the next call tries again.
  if (!adapterId_) {
    ComPtr<IDXGIDevice> dxgiDevice;
    CheckHResult(device_.as(dxgiDevice), "QueryInterface");
    ComPtr<IDXGIAdapter> adapter;
    CheckHResult(dxgiDevice->GetAdapter(adapter.put()), "GetAdapter");
    DXGI_ADAPTER_DESC desc{};
    CheckHResult(adapter->GetDesc(&desc), "GetDesc");
    adapterId_ = AdapterId{desc.AdapterLuid.LowPart, desc.AdapterLuid.HighPart};
  }
  return *adapterId_;
}

// If capture throws, the assignment does not happen and savedState_ stays empty, as CacheState
// found it.
void Backend_D3D::saveState() { savedState_ = SavedPipelineState::capture(context_); }

void Backend_D3D::restoreSavedState() {
  // Taking the state out of the member first leaves the member empty even if restore throws, so a
  // later CacheState is not refused.
  std::unique_ptr<SavedPipelineState> state = std::move(savedState_);
  state->restore();
}

// device5_ and context4_ have three conditions: unset (not asked yet), holding an empty pointer
// (asked, not available) and holding an interface. Hence the tests with a star look at the inner
// pointer, and an interface found missing is not queried again. The 11.4 fence needs both
// interfaces; with either one missing the plain fence is made.
std::unique_ptr<IFence> Backend_D3D::makeFence() {
  // Queried once each; the context's interface is of no use without the
  // device's, so a device without it costs one line, not two.
  if (!device5_) device5_ = QueryOptional<ID3D11Device5>(device_, "ID3D11Device5");
  if (!context4_) {
    context4_ = *device5_ ? QueryOptional<ID3D11DeviceContext4>(context_, "ID3D11DeviceContext4")
                          : ComPtr<ID3D11DeviceContext4>();
  }
  if (*device5_ && *context4_) return std::make_unique<Fence_D3D_11_4>(shared_from_this(), device_, context_, *device5_, *context4_);
  return std::make_unique<Fence_D3D>(shared_from_this(), device_, context_);
}

std::shared_ptr<ITexture> Backend_D3D::createTexture() {
  return std::make_shared<Texture_D3D>(shared_from_this(), device_, context_, nullptr);
}

std::shared_ptr<ITexture> Backend_D3D::createTextureFromPointer(const QuorPublic::CompositorTexture& descriptor) {
  const auto& d3d = DescriptorCast<Quor_DX11Texture>(descriptor);
  // Without this check a null pointer would yield the same empty texture as createTexture, and the
  // host's mistake would go unnoticed.
  if (d3d.texture == nullptr) ThrowStream("D3D createTextureFromPointer will null ptr").raise();
  return std::make_shared<Texture_D3D>(shared_from_this(), device_, context_, ComPtr<ID3D11Texture2D>(d3d.texture));
}

std::shared_ptr<IRenderTexture> Backend_D3D::createRenderTexture(int32_t width, int32_t height,
                                                                 SharedTextureAccess access) {
  return RenderTexture_D3D::create(shared_from_this(), device_, context_, width, height, access);
}

std::shared_ptr<IRenderTexture> Backend_D3D::openShared(const SharedTextureInfo& info, SharedTextureAccess access) {
  return RenderTexture_D3D::open(shared_from_this(), device_, context_, info, access);
}

std::shared_ptr<IEntity> Backend_D3D::createEntity() {
  return std::make_shared<Entity_D3D>(shared_from_this(), device_, context_);
}

std::shared_ptr<IMesh> Backend_D3D::createMesh(std::vector<Vertex>&& vertices, std::vector<uint32_t>&& indices) {
  return std::make_shared<Mesh_D3D>(shared_from_this(), device_, context_, std::move(vertices), std::move(indices));
}

// The caller borrows the pointer: the backend keeps the reference, so the caller must not release
// it.
ID3D11RasterizerState* Backend_D3D::rasterizerState() {
  if (!rasterizer_) {
    D3D11_RASTERIZER_DESC desc{};
    desc.FillMode = D3D11_FILL_SOLID;
    // With FrontCounterClockwise false, clockwise triangles face the viewer; a mesh wound the
    // other way disappears.
    desc.CullMode = D3D11_CULL_BACK;
    desc.FrontCounterClockwise = FALSE;
    desc.DepthBias = 0;
    desc.DepthBiasClamp = 0.0f;
    desc.SlopeScaledDepthBias = 0.0f;
    // Without depth clipping, geometry in front of the near plane or behind the far plane is not
    // cut off by depth.
    desc.DepthClipEnable = FALSE;
    desc.ScissorEnable = FALSE;
    desc.MultisampleEnable = FALSE;
    desc.AntialiasedLineEnable = FALSE;
    CheckHResult(device_->CreateRasterizerState(&desc, rasterizer_.put()), "CreateRasterizerState");
  }
  return rasterizer_.get();
}

ID3D11BlendState* Backend_D3D::alphaBlendState() {
  if (!alphaBlend_) {
    D3D11_BLEND_DESC desc{};
    desc.AlphaToCoverageEnable = FALSE;
    // With independent blending off, the settings of RenderTarget[0] apply to every bound target.
    desc.IndependentBlendEnable = FALSE;
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = TRUE;
    // Colour is source * a + target * (1 - a): a source of 0.8 with alpha 0.25 over 0.4 gives 0.2
    // + 0.3 = 0.5. The source colour must therefore not be multiplied by its alpha beforehand.
    target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_ONE;
    // The larger alpha wins, so alpha 0.25 drawn over 1.0 leaves 1.0. Direct3D ignores the two
    // alpha factors above for this operation.
    target.BlendOpAlpha = D3D11_BLEND_OP_MAX;
    target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    CheckHResult(device_->CreateBlendState(&desc, alphaBlend_.put()), "CreateBlendState");
  }
  return alphaBlend_.get();
}

ShaderProgram_D3D& Backend_D3D::shaderProgram(Shader kind) {
  auto found = shaders_.find(kind);
  if (found == shaders_.end()) {
    // The program is built before emplace runs, so a constructor that throws leaves no entry
    // behind and the next call tries again. The map holds pointers, so references handed out
    // earlier survive the insertion of other kinds.
    found = shaders_.emplace(kind, std::make_unique<ShaderProgram_D3D>(device_, kind)).first;
  }
  return *found->second;
}

}  // namespace Quor
