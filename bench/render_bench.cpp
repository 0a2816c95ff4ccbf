// The module's copy path for one 1440x1600 RGBA8 eye through render/d3d11 on
// the software Direct3D 11 device, against the device's own copy path for the
// same textures measured in the same run (goal: at most 1.1x).
// - module: what the compositor client does per eye: a texture wrapper of the
//   host texture, a pass with the identity camera and the PureTexture quad of
//   the default bounds (0, 1, 1, 0), drawAndWait, the pass destroyed;
// - baseline: the same draw made directly through the Direct3D 11 interfaces
//   with state objects made once, and the same fence wait.
// Repetitions of the two are interleaved (see main).
#include <benchmark/benchmark.h>
#include <d3d11_4.h>

#include <QuorShaderPrograms.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "bench/EyePattern.h"
#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IFence.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/IRenderingBackend.h"
#include "render/core/QuadMesh.h"
#include "render/d3d11/ComPtr.h"
#include "render/d3d11/RenderTexture_D3D.h"
#include "tests/support/D3D11TestDevice.h"
#include "tests/support/ModuleDraw.h"

namespace {

using Quor::ComPtr;

constexpr UINT kWidth = kEyeWidth;
constexpr UINT kHeight = kEyeHeight;

// The host: the tests' host device and an eye texture with the pattern in it.
struct Host {
  Host() {
    if (!d3d.ok()) return;
    try {
      eye = d3d.texture(kWidth, kHeight, EyePattern().data());
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "render_bench: %s\n", e.what());
    }
  }
  QuorTest::D3D11TestDevice d3d;
  ComPtr<ID3D11Texture2D> eye;
};

Host& TheHost() {
  static Host host;
  return host;
}

void BM_ModuleCopyPath(benchmark::State& state) {
  Host& host = TheHost();
  Quor_DX11Texture descriptor;
  descriptor.texture = host.eye.get();
  auto backend = Quor::createBackendForTexture(descriptor);
  auto target = backend->createRenderTexture(kWidth, kHeight, Quor::SharedTextureAccess::Write);
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureTexture);
  entity->setMesh(Quor::CreateQuadMesh(*backend, 0.0f, 1.0f, 1.0f, 0.0f));
  auto camera = backend->createCamera(glm::mat4(1.0f), {});
  for (auto _ : state) {
    entity->setTexture(backend->createTextureFromPointer(descriptor));
    auto pass = target->createRenderPass(camera, entity);
    pass->drawAndWait(false);
  }
}

// The same draw straight through the interfaces; the state objects are made
// once, as a renderer of its own would.
class DirectCopy {
 public:
  explicit DirectCopy(Host& host) : host_(host) {
    ID3D11Device* d = host.d3d.device.get();
    D3D11_TEXTURE2D_DESC desc{};
    host.eye->GetDesc(&desc);
    desc.MiscFlags = D3D11_RESOURCE_MISC_SHARED;
    d->CreateTexture2D(&desc, nullptr, target_.put());
    d->CreateRenderTargetView(target_.get(), nullptr, rtv_.put());
    d->CreateShaderResourceView(host.eye.get(), nullptr, srv_.put());
    using QuorShaderPrograms::Descriptor;
    using QuorShaderPrograms::Program;
    using QuorShaderPrograms::Stage;
    const auto vs = Descriptor(Program::PureTexture, Stage::Vertex);
    const auto ps = Descriptor(Program::PureTexture, Stage::Pixel);
    d->CreateVertexShader(vs.data(), vs.size(), nullptr, vs_.put());
    d->CreatePixelShader(ps.data(), ps.size(), nullptr, ps_.put());
    d->CreateInputLayout(QuorTest::kModuleInputLayout, 5, vs.data(), vs.size(), layout_.put());
    // The default bounds: corners (x0, y0) (x0, y1) (x1, y1) (x1, y0) get
    // (0, 0) (0, 1) (1, 1) (1, 0).
    const auto vertices = QuorTest::ModuleQuad(0, 1, 1, 0);
    MakeBuffer(vertices.data(), sizeof vertices, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_IMMUTABLE, vb_);
    MakeBuffer(QuorTest::kModuleQuadIndices, sizeof QuorTest::kModuleQuadIndices, D3D11_BIND_INDEX_BUFFER,
               D3D11_USAGE_IMMUTABLE, ib_);
    // mvp (the depth-range matrix times the identity, as rows), model, colour.
    const float constants[36] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0,
                                 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(constants_, constants, sizeof constants_);
    MakeBuffer(constants, sizeof constants, D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DEFAULT, cb_);
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sampler.MaxLOD = 3.402823466e38f;
    d->CreateSamplerState(&sampler, sampler_.put());
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_BACK;
    d->CreateRasterizerState(&raster, rasterizer_.put());
    host.d3d.device.as(device5_);
    host.d3d.context.as(context4_);
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ~DirectCopy() {
    if (event_) CloseHandle(event_);
  }

  bool ok() const { return vs_ && ps_ && layout_ && vb_ && ib_ && cb_ && rtv_ && srv_ && device5_ && context4_ && event_; }

  void drawAndWait() {
    ID3D11DeviceContext* c = host_.d3d.context.get();
    ID3D11RenderTargetView* rtv = rtv_.get();
    c->OMSetRenderTargets(1, &rtv, nullptr);
    c->RSSetState(rasterizer_.get());
    const D3D11_VIEWPORT viewport{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0, 0};
    c->RSSetViewports(1, &viewport);
    c->UpdateSubresource(cb_.get(), 0, nullptr, constants_, 0, 0);
    ID3D11Buffer* cb = cb_.get();
    c->VSSetConstantBuffers(0, 1, &cb);
    c->VSSetShader(vs_.get(), nullptr, 0);
    c->PSSetShader(ps_.get(), nullptr, 0);
    c->IASetInputLayout(layout_.get());
    c->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    ID3D11ShaderResourceView* srv = srv_.get();
    c->PSSetShaderResources(0, 1, &srv);
    ID3D11SamplerState* sampler = sampler_.get();
    c->PSSetSamplers(0, 1, &sampler);
    const UINT stride = sizeof(QuorTest::ModuleVertex), offset = 0;
    ID3D11Buffer* vb = vb_.get();
    c->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    c->IASetIndexBuffer(ib_.get(), DXGI_FORMAT_R32_UINT, 0);
    c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    c->DrawIndexed(6, 0, 0);
    // The same fence as the module's: a new fence, signalled, waited on.
    ComPtr<ID3D11Fence> fence;
    device5_->CreateFence(0, static_cast<D3D11_FENCE_FLAG>(0), __uuidof(ID3D11Fence), reinterpret_cast<void**>(fence.put()));
    context4_->Signal(fence.get(), 1);
    fence->SetEventOnCompletion(1, event_);
    context4_->Flush();
    WaitForSingleObject(event_, INFINITE);
  }

 private:
  void MakeBuffer(const void* data, UINT bytes, UINT bind, D3D11_USAGE usage, ComPtr<ID3D11Buffer>& out) {
    D3D11_BUFFER_DESC desc{bytes, usage, bind, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
    host_.d3d.device->CreateBuffer(&desc, &initial, out.put());
  }

  Host& host_;
  ComPtr<ID3D11Texture2D> target_;
  ComPtr<ID3D11RenderTargetView> rtv_;
  ComPtr<ID3D11ShaderResourceView> srv_;
  ComPtr<ID3D11VertexShader> vs_;
  ComPtr<ID3D11PixelShader> ps_;
  ComPtr<ID3D11InputLayout> layout_;
  ComPtr<ID3D11Buffer> vb_, ib_, cb_;
  ComPtr<ID3D11SamplerState> sampler_;
  ComPtr<ID3D11RasterizerState> rasterizer_;
  ComPtr<ID3D11Device5> device5_;
  ComPtr<ID3D11DeviceContext4> context4_;
  HANDLE event_ = nullptr;
  float constants_[36];
};

void BM_DirectCopyPath(benchmark::State& state) {
  DirectCopy copy(TheHost());
  if (!copy.ok()) {
    state.SkipWithError("the device refused a state object");
    return;
  }
  for (auto _ : state) copy.drawAndWait();
}

BENCHMARK(BM_ModuleCopyPath)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectCopyPath)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchDrive drive;
  if (!TheHost().eye) {
    std::fprintf(stderr, "render_bench: no Direct3D 11 device\n");
    return 2;
  }
  // The rasteriser's workers make wall times follow the machine's load:
  // repetitions of the two interleaved, so a busy spell hits both alike.
  if (!RunBenchmarks(argc, argv, true)) return 1;
  const auto r = BenchMedians::instance().ratio("BM_ModuleCopyPath", "BM_DirectCopyPath");
  if (!r) return 0;  // filtered run
  const bool ok = r->ratio <= 1.1;
  std::printf("\ncopy path 1440x1600: module median %.1f us, direct %.1f us, ratio %.3fx; goal <= 1.1x: %s\n", r->value,
              r->base, r->ratio, ok ? "met" : "NOT MET");
  BenchMedians::Goal("module copy path, one 1440x1600 eye, against the device's own copy path", *r, 1.1);
  return 0;
}
