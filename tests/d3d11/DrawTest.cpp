// The module's copy pass through the device: a host texture drawn with the
// PureTexture program onto a shared render texture, a fence whose Win32
// event is waited on, and a second device that opens the shared texture and
// finds the host's texels; and draws that lack a piece of state, which draw
// nothing.
#include <windows.h>

#include <array>

#include "D3D11TestSupport.h"
#include "ModulePipeline.h"
#include "tests/support/ModuleDraw.h"

namespace {

using namespace QuorD3D11Test;

// The module's full-target quad and its identity constants.
class CopyPass {
 public:
  explicit CopyPass(ID3D11Device* device)
      : programs_(device), sampler(MakeSampler(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP)) {
    const std::array<QuorTest::ModuleVertex, 4> quad = QuorTest::ModuleQuad(0, 0, 1, 1);
    const D3D11_BUFFER_DESC vbDesc{sizeof quad, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    const D3D11_BUFFER_DESC ibDesc{sizeof QuorTest::kModuleQuadIndices, D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER,
                                   0, 0, 0};
    const D3D11_SUBRESOURCE_DATA vbData{quad.data(), 0, 0}, ibData{QuorTest::kModuleQuadIndices, 0, 0};
    EXPECT_EQ(device->CreateBuffer(&vbDesc, &vbData, vb.put()), S_OK);
    EXPECT_EQ(device->CreateBuffer(&ibDesc, &ibData, ib.put()), S_OK);
    D3D11_RASTERIZER_DESC r{};
    r.FillMode = D3D11_FILL_SOLID;
    r.CullMode = D3D11_CULL_BACK;
    EXPECT_EQ(device->CreateRasterizerState(&r, rasterizer.put()), S_OK);
  }

  // Binds everything for drawing `source` onto `target`, `width` x `height`.
  void bind(ID3D11DeviceContext* c, ID3D11ShaderResourceView* source, ID3D11RenderTargetView* target, float width,
            float height) {
    c->OMSetRenderTargets(1, &target, nullptr);
    c->RSSetState(rasterizer.get());
    const D3D11_VIEWPORT viewport{0, 0, width, height, 0, 0};
    c->RSSetViewports(1, &viewport);
    c->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    programs_.bind(c, vb.get(), ib.get(), source, sampler.get());
  }

  ModulePipeline programs_;
  ComPtr<ID3D11Buffer> vb, ib;
  ComPtr<ID3D11SamplerState> sampler;
  ComPtr<ID3D11RasterizerState> rasterizer;
};

constexpr UINT W = 48, H = 20;

// A W x H texture of `texels` with its view, and a render target of the same
// size with its view.
struct SourceAndTarget {
  SourceAndTarget(ID3D11Device* device, const std::vector<std::uint8_t>& texels) {
    const D3D11_TEXTURE2D_DESC sourceDesc = TextureDesc(W, H);
    const D3D11_SUBRESOURCE_DATA sourceData{texels.data(), W * 4, 0};
    EXPECT_EQ(device->CreateTexture2D(&sourceDesc, &sourceData, source.put()), S_OK);
    EXPECT_EQ(device->CreateShaderResourceView(source.get(), nullptr, view.put()), S_OK);
    const D3D11_TEXTURE2D_DESC targetDesc = TextureDesc(W, H, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    EXPECT_EQ(device->CreateTexture2D(&targetDesc, nullptr, targetTexture.put()), S_OK);
    EXPECT_EQ(device->CreateRenderTargetView(targetTexture.get(), nullptr, target.put()), S_OK);
  }

  ComPtr<ID3D11Texture2D> source;
  ComPtr<ID3D11ShaderResourceView> view;
  ComPtr<ID3D11Texture2D> targetTexture;
  ComPtr<ID3D11RenderTargetView> target;
};

TEST(Draw, TheModulesCopyPassReachesAnotherDeviceThroughTheSharedTexture) {
  DeviceAndContext d;
  CreateDevice(d);
  // The host's texture is typeless, viewed as UNORM, as the module views it.
  const std::vector<std::uint8_t> texels = Pattern(W * H * 4, 11);
  const D3D11_TEXTURE2D_DESC hostDesc = TextureDesc(W, H, DXGI_FORMAT_R8G8B8A8_TYPELESS);
  const D3D11_SUBRESOURCE_DATA hostData{texels.data(), W * 4, 0};
  ComPtr<ID3D11Texture2D> host;
  ASSERT_EQ(d.device->CreateTexture2D(&hostDesc, &hostData, host.put()), S_OK);
  D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc{};
  srvDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  srvDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  srvDesc.Texture2D.MipLevels = 1;
  ComPtr<ID3D11ShaderResourceView> hostView;
  ASSERT_EQ(d.device->CreateShaderResourceView(host.get(), &srvDesc, hostView.put()), S_OK);

  const D3D11_TEXTURE2D_DESC sharedDesc =
      TextureDesc(W, H, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                  D3D11_RESOURCE_MISC_SHARED);
  ComPtr<ID3D11Texture2D> shared;
  ASSERT_EQ(d.device->CreateTexture2D(&sharedDesc, nullptr, shared.put()), S_OK);
  D3D11_RENDER_TARGET_VIEW_DESC rtvDesc{};
  rtvDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  rtvDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  ComPtr<ID3D11RenderTargetView> target;
  ASSERT_EQ(d.device->CreateRenderTargetView(shared.get(), &rtvDesc, target.put()), S_OK);

  CopyPass pass(d.device.get());
  pass.bind(d.context.get(), hostView.get(), target.get(), W, H);
  d.context->DrawIndexed(6, 0, 0);

  ComPtr<ID3D11Device5> device5;
  ComPtr<ID3D11DeviceContext4> context4;
  ASSERT_EQ(d.device->QueryInterface(IID_PPV_ARGS(device5.put())), S_OK);
  ASSERT_EQ(d.context->QueryInterface(IID_PPV_ARGS(context4.put())), S_OK);
  ComPtr<ID3D11Fence> fence;
  ASSERT_EQ(device5->CreateFence(0, D3D11_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.put())), S_OK);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_EQ(context4->Signal(fence.get(), 1), S_OK);
  ASSERT_EQ(fence->SetEventOnCompletion(1, event), S_OK);

  // The compositor's side: another device opens the handle. Until the
  // copy's context is flushed it sees the texture as created; after, the
  // copy. Texel centres map 1:1, so linear filtering returns the host's
  // texels exactly.
  DeviceAndContext compositor;
  CreateDevice(compositor);
  ComPtr<ID3D11Texture2D> opened = OpenOn(compositor.device.get(), shared.get());
  ASSERT_TRUE(opened);
  EXPECT_EQ(ReadBack(compositor.device.get(), compositor.context.get(), opened.get(), W * 4, H),
            std::vector<std::uint8_t>(W * H * 4, 0));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_EQ(ReadBack(d.device.get(), d.context.get(), shared.get(), W * 4, H), texels) << "its own device sees it";

  d.context->Flush();
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
  CloseHandle(event);
  EXPECT_EQ(ReadBack(compositor.device.get(), compositor.context.get(), opened.get(), W * 4, H), texels);
}

TEST(Draw, ADrawMissingAPieceOfStateDrawsNothing) {
  DeviceAndContext d;
  CreateDevice(d);
  const std::vector<std::uint8_t> texels = Pattern(W * H * 4, 60);
  const SourceAndTarget scene(d.device.get(), texels);
  ASSERT_TRUE(scene.view && scene.target);
  ID3D11ShaderResourceView* const view = scene.view.get();
  ID3D11RenderTargetView* const target = scene.target.get();
  ID3D11Texture2D* const targetTexture = scene.targetTexture.get();
  CopyPass pass(d.device.get());
  const std::vector<std::uint8_t> untouched(W * H * 4, 0);
  const struct {
    const char* what;
    void (*undo)(ID3D11DeviceContext*);
  } cases[] = {
      {"no viewport", [](ID3D11DeviceContext* c) { c->RSSetViewports(0, nullptr); }},
      {"no input layout", [](ID3D11DeviceContext* c) { c->IASetInputLayout(nullptr); }},
      {"no pixel shader", [](ID3D11DeviceContext* c) { c->PSSetShader(nullptr, nullptr, 0); }},
      {"no vertex buffer", [](ID3D11DeviceContext* c) { c->IASetVertexBuffers(0, 1, std::array<ID3D11Buffer*, 1>{}.data(), nullptr, nullptr); }},
      {"an index format that is none",
       [](ID3D11DeviceContext* c) {
         ID3D11Buffer* ib = nullptr;
         DXGI_FORMAT format;
         UINT offset;
         c->IAGetIndexBuffer(&ib, &format, &offset);
         c->IASetIndexBuffer(ib, DXGI_FORMAT_R8_UINT, 0);
         ib->Release();
       }},
      {"points, not triangles", [](ID3D11DeviceContext* c) { c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST); }},
      {"no render target", [](ID3D11DeviceContext* c) { c->OMSetRenderTargets(0, nullptr, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pass.bind(d.context.get(), view, target, W, H);
    c.undo(d.context.get());
    d.context->DrawIndexed(6, 0, 0);
    EXPECT_EQ(ReadBack(d.device.get(), d.context.get(), targetTexture, W * 4, H), untouched);
  }
  // With everything bound it does draw (so the cases above test something).
  pass.bind(d.context.get(), view, target, W, H);
  d.context->DrawIndexed(6, 0, 0);
  EXPECT_EQ(ReadBack(d.device.get(), d.context.get(), targetTexture, W * 4, H), texels);
}

// A vertex constant buffer bound with an 11.1 range is read from the range's
// first constant: the identity constants lie at constant 16 behind zeros that
// would collapse the quad.
TEST(Draw, TheVertexConstantsAreReadFromTheBoundRange) {
  DeviceAndContext d;
  CreateDevice(d);
  const std::vector<std::uint8_t> texels = Pattern(W * H * 4, 90);
  const SourceAndTarget scene(d.device.get(), texels);
  ASSERT_TRUE(scene.view && scene.target);
  ID3D11ShaderResourceView* const view = scene.view.get();
  ID3D11RenderTargetView* const target = scene.target.get();
  ID3D11Texture2D* const targetTexture = scene.targetTexture.get();

  float constants[32 * 4] = {};  // constants 0..15 zero, 16.. the identity ones
  float* entity = constants + 16 * 4;
  for (int i = 0; i < 4; ++i) entity[i * 5] = entity[16 + i * 5] = 1.0f;  // mvp, model
  for (int i = 32; i < 36; ++i) entity[i] = 1.0f;                          // colour
  const D3D11_BUFFER_DESC cbDesc{sizeof constants, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  const D3D11_SUBRESOURCE_DATA cbData{constants, 0, 0};
  ComPtr<ID3D11Buffer> ranged;
  ASSERT_EQ(d.device->CreateBuffer(&cbDesc, &cbData, ranged.put()), S_OK);
  ComPtr<ID3D11DeviceContext1> c1;
  ASSERT_EQ(d.context->QueryInterface(IID_PPV_ARGS(c1.put())), S_OK);
  CopyPass pass(d.device.get());
  ID3D11Buffer* const cbs[1] = {ranged.get()};

  pass.bind(d.context.get(), view, target, W, H);
  d.context->VSSetConstantBuffers(0, 1, cbs);  // the whole buffer: the zeros
  d.context->DrawIndexed(6, 0, 0);
  EXPECT_EQ(ReadBack(d.device.get(), d.context.get(), targetTexture, W * 4, H),
            std::vector<std::uint8_t>(W * H * 4, 0));
  const UINT first[1] = {16}, count[1] = {16};
  c1->VSSetConstantBuffers1(0, 1, cbs, first, count);
  d.context->DrawIndexed(6, 0, 0);
  EXPECT_EQ(ReadBack(d.device.get(), d.context.get(), targetTexture, W * 4, H), texels);
}

}  // namespace
