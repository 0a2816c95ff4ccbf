// The software Direct3D 11 device drawing one 1440x1600 RGBA8 eye, through
// the COM interfaces as the module drives them, against a memcpy of the same
// bytes measured in the same run:
// - the copy path: the module's quad with PureTexture, colour (1, 1, 1, 1) and
//   no blending, from a host texture into a shared render texture, then a
//   fence signalled and waited on (goal: at most 1.5x the memcpy);
// - the blended 1:1 path: the same quad with the module's alpha blend state
//   (SRC_ALPHA / INV_SRC_ALPHA / ADD, alpha ONE / ONE / MAX), linear filtering
//   landing on texel centres, colour (1, 1, 1, 1);
// - the compositor's overlay: the right eye of a two-eye display target (a
//   viewport on its right half), point sampling, alpha ONE / INV_SRC_ALPHA /
//   ADD, as services/compositor draws each overlay;
// - a general draw of the same size: linear filtering at a scale other than
//   1:1, a colour other than white and the module's alpha blending (goal: at
//   most 8x);
// - the copy path from an HDR host's R16G16B16A16_FLOAT eye, against a memcpy
//   of its 8-byte texels (goal: at most 3x).
// The shared render texture holds the draw's writes until the fence's flush
// publishes them to the other devices, as on Direct3D 11: that publishing is
// part of every figure.
// QUOR_D3D11_RASTER_THREADS sets the rasteriser's threads (default: the cores,
// up to 8).
#include <benchmark/benchmark.h>
#include <d3d11_4.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "QuorShaderPrograms.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "bench/EyePattern.h"
#include "tests/support/D3D11TestDevice.h"
#include "tests/support/ModuleDraw.h"

namespace {

constexpr UINT kWidth = kEyeWidth;
constexpr UINT kHeight = kEyeHeight;
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight * 4;

template <typename T>
void Release(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

enum class Kind {
  Copy,        // 1:1, white, no blending
  CopyHalf,    // the same from a half-float host texture
  Blended,     // 1:1, white, the module's alpha blending
  Compositor,  // 1:1 into the right half of a display, point, "over" alpha
  General,     // linear filtering at a scale, a tinted colour and blending
};

// One eye's draw, set up once: everything but the per-iteration draw.
class EyeDraw {
 public:
  explicit EyeDraw(Kind kind) : kind_(kind) {
    const bool general = kind == Kind::General;
    if (!d3d_.ok()) return;
    device_ = d3d_.device.get();
    context_ = d3d_.context.get();
    QuorTest::TextureOptions hostOptions;
    hostOptions.bind = D3D11_BIND_SHADER_RESOURCE;
    QuorTest::TextureOptions targetOptions;
    targetOptions.misc = D3D11_RESOURCE_MISC_SHARED;
    try {
      if (kind == Kind::CopyHalf) {
        host_ = HalfEye();
      } else {
        host_ = d3d_.texture(kWidth, kHeight, EyePattern().data(), hostOptions);
      }
      target_ = d3d_.texture(kind == Kind::Compositor ? 2 * kWidth : kWidth, kHeight, nullptr, targetOptions);
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "d3d11_bench: %s\n", e.what());
      return;
    }
    ok_ = host_ && SUCCEEDED(device_->CreateShaderResourceView(host_.get(), nullptr, &view_));
    ok_ = ok_ && SUCCEEDED(device_->CreateRenderTargetView(target_.get(), nullptr, &rtv_));

    using QuorShaderPrograms::Descriptor;
    using QuorShaderPrograms::Program;
    using QuorShaderPrograms::Stage;
    const auto vs = Descriptor(Program::PureTexture, Stage::Vertex);
    const auto ps = Descriptor(Program::PureTexture, Stage::Pixel);
    ok_ = ok_ && SUCCEEDED(device_->CreateVertexShader(vs.data(), vs.size(), nullptr, &vs_));
    ok_ = ok_ && SUCCEEDED(device_->CreatePixelShader(ps.data(), ps.size(), nullptr, &ps_));
    ok_ = ok_ && SUCCEEDED(device_->CreateInputLayout(QuorTest::kModuleInputLayout, 5, vs.data(), vs.size(), &layout_));

    // The module's quad over the whole target; the general draw samples a
    // sub-rectangle, so texels and pixels do not line up.
    const float u0 = general ? 0.05f : 0.0f;
    const float v0 = general ? 0.04f : 0.0f;
    const float u1 = general ? 0.93f : 1.0f;
    const float v1 = general ? 0.97f : 1.0f;
    const auto vertices = QuorTest::ModuleQuad(u0, v0, u1, v1);
    ok_ = ok_ && MakeBuffer(vertices.data(), sizeof vertices, D3D11_BIND_VERTEX_BUFFER, &vb_) &&
          MakeBuffer(QuorTest::kModuleQuadIndices, sizeof QuorTest::kModuleQuadIndices, D3D11_BIND_INDEX_BUFFER, &ib_);
    // mvp and model identity (stored row by row), then the colour.
    float constants[36] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    const float tint[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    std::memcpy(constants + 32, general ? tint : white, sizeof white);
    D3D11_BUFFER_DESC cbDesc{sizeof constants, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA cbData{constants, 0, 0};
    ok_ = ok_ && SUCCEEDED(device_->CreateBuffer(&cbDesc, &cbData, &cb_));

    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = kind == Kind::Compositor ? D3D11_FILTER_MIN_MAG_MIP_POINT : D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sampler.MaxLOD = 3.402823466e38f;
    ok_ = ok_ && SUCCEEDED(device_->CreateSamplerState(&sampler, &sampler_));
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_BACK;
    ok_ = ok_ && SUCCEEDED(device_->CreateRasterizerState(&raster, &rasterizer_));
    if (kind != Kind::Copy && kind != Kind::CopyHalf) {
      D3D11_BLEND_DESC blend = QuorTest::ModuleAlphaBlend();
      if (kind == Kind::Compositor) {
        D3D11_RENDER_TARGET_BLEND_DESC& rt = blend.RenderTarget[0];
        rt.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
        rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
      }
      ok_ = ok_ && SUCCEEDED(device_->CreateBlendState(&blend, &blend_));
    }
    ok_ = ok_ && SUCCEEDED(device_->QueryInterface(__uuidof(ID3D11Device5), reinterpret_cast<void**>(&device5_))) &&
          SUCCEEDED(context_->QueryInterface(__uuidof(ID3D11DeviceContext4), reinterpret_cast<void**>(&context4_))) &&
          SUCCEEDED(device5_->CreateFence(0, D3D11_FENCE_FLAG_NONE, __uuidof(ID3D11Fence),
                                          reinterpret_cast<void**>(&fence_)));
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ok_ = ok_ && event_ != nullptr;
  }

  ~EyeDraw() {
    if (event_ != nullptr) {
      CloseHandle(event_);
    }
    Release(fence_);
    Release(context4_);
    Release(device5_);
    Release(blend_);
    Release(rasterizer_);
    Release(sampler_);
    Release(cb_);
    Release(ib_);
    Release(vb_);
    Release(layout_);
    Release(ps_);
    Release(vs_);
    Release(rtv_);
    Release(view_);
  }

  bool Ok() const { return ok_; }

  // The module's pass: state, draw, then a fence and its wait.
  bool DrawAndWait() {
    context_->OMSetRenderTargets(1, &rtv_, nullptr);
    context_->RSSetState(rasterizer_);
    const float left = kind_ == Kind::Compositor ? static_cast<float>(kWidth) : 0.0f;
    const D3D11_VIEWPORT viewport{left, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0, 0};
    context_->RSSetViewports(1, &viewport);
    context_->VSSetConstantBuffers(0, 1, &cb_);
    context_->VSSetShader(vs_, nullptr, 0);
    context_->PSSetShader(ps_, nullptr, 0);
    context_->IASetInputLayout(layout_);
    context_->OMSetBlendState(blend_, nullptr, 0xFFFFFFFF);
    context_->PSSetShaderResources(0, 1, &view_);
    context_->PSSetSamplers(0, 1, &sampler_);
    const UINT stride = sizeof(QuorTest::ModuleVertex);
    const UINT offset = 0;
    context_->IASetVertexBuffers(0, 1, &vb_, &stride, &offset);
    context_->IASetIndexBuffer(ib_, DXGI_FORMAT_R32_UINT, 0);
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context_->DrawIndexed(6, 0, 0);
    ++fenceValue_;
    const bool signalled = SUCCEEDED(context4_->Signal(fence_, fenceValue_)) &&
                           SUCCEEDED(fence_->SetEventOnCompletion(fenceValue_, event_));
    context_->Flush();
    return signalled && WaitForSingleObject(event_, 5000) == WAIT_OBJECT_0;
  }

 private:
  // The eye pattern's bytes as half floats (byte / 255).
  Quor::ComPtr<ID3D11Texture2D> HalfEye() {
    const std::vector<std::uint8_t> bytes = EyePattern();
    std::vector<std::uint16_t> halves(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const float v = bytes[i] / 255.0f;
      if (v == 0.0f) continue;
      int exponent;
      const float m = std::frexp(v, &exponent);  // v = m * 2^exponent, 0.5 <= m < 1
      halves[i] = static_cast<std::uint16_t>((exponent - 1 + 15) << 10 | static_cast<int>((m * 2.0f - 1.0f) * 1024.0f));
    }
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA initial{halves.data(), kWidth * 8, 0};
    Quor::ComPtr<ID3D11Texture2D> texture;
    if (FAILED(device_->CreateTexture2D(&desc, &initial, texture.put()))) texture.reset();
    return texture;
  }

  bool MakeBuffer(const void* data, UINT bytes, UINT bind, ID3D11Buffer** out) {
    D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_IMMUTABLE, bind, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
    return SUCCEEDED(device_->CreateBuffer(&desc, &initial, out));
  }

  Kind kind_;
  bool ok_ = false;
  QuorTest::D3D11TestDevice d3d_;
  ID3D11Device* device_ = nullptr;  // d3d_'s
  ID3D11DeviceContext* context_ = nullptr;
  Quor::ComPtr<ID3D11Texture2D> host_;
  Quor::ComPtr<ID3D11Texture2D> target_;
  ID3D11ShaderResourceView* view_ = nullptr;
  ID3D11RenderTargetView* rtv_ = nullptr;
  ID3D11VertexShader* vs_ = nullptr;
  ID3D11PixelShader* ps_ = nullptr;
  ID3D11InputLayout* layout_ = nullptr;
  ID3D11Buffer* vb_ = nullptr;
  ID3D11Buffer* ib_ = nullptr;
  ID3D11Buffer* cb_ = nullptr;
  ID3D11SamplerState* sampler_ = nullptr;
  ID3D11RasterizerState* rasterizer_ = nullptr;
  ID3D11BlendState* blend_ = nullptr;
  ID3D11Device5* device5_ = nullptr;
  ID3D11DeviceContext4* context4_ = nullptr;
  ID3D11Fence* fence_ = nullptr;
  HANDLE event_ = nullptr;
  UINT64 fenceValue_ = 0;
};

using Clock = BenchMedians::Clock;

template <typename Body>
void Timed(benchmark::State& state, const char* name, Body body) {
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!body()) {
      state.SkipWithError("the draw failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1e3);
  }
  if (!samples.empty()) {
    BenchMedians::instance().record(state, name, samples, "median_ms");
    // The slow tail: what a frame budget has to absorb on a loaded machine.
    std::sort(samples.begin(), samples.end());
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
  }
}

void MemcpyOf(benchmark::State& state, std::size_t bytes, const char* name) {
  std::vector<std::uint8_t> from(bytes, 1);
  std::vector<std::uint8_t> to(bytes, 2);
  Timed(state, name, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    return true;
  });
}

void BM_Memcpy(benchmark::State& state) { MemcpyOf(state, kBytes, "memcpy"); }
void BM_MemcpyHalf(benchmark::State& state) { MemcpyOf(state, 2 * kBytes, "memcpy half"); }

void TimedDraw(benchmark::State& state, Kind kind, const char* name) {
  EyeDraw draw(kind);
  if (!draw.Ok()) {
    state.SkipWithError("device setup failed");
    return;
  }
  Timed(state, name, [&] { return draw.DrawAndWait(); });
}

void BM_CopyPath(benchmark::State& state) { TimedDraw(state, Kind::Copy, "copy"); }
void BM_CopyPathHalf(benchmark::State& state) { TimedDraw(state, Kind::CopyHalf, "copy half"); }
void BM_Blended1To1(benchmark::State& state) { TimedDraw(state, Kind::Blended, "blended"); }
void BM_CompositorOverlay(benchmark::State& state) { TimedDraw(state, Kind::Compositor, "compositor"); }
void BM_GeneralDraw(benchmark::State& state) { TimedDraw(state, Kind::General, "general"); }

BENCHMARK(BM_Memcpy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CopyPath)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_MemcpyHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CopyPathHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Blended1To1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CompositorOverlay)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_GeneralDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  if (!RunBenchmarks(argc, argv)) return 1;
  const auto& m = BenchMedians::instance();
  if (const auto base = m.find("memcpy")) {
    std::printf("memcpy of one %ux%u RGBA8 eye: median %.3f ms\n", kWidth, kHeight, *base);
    if (const auto r = m.ratio("copy", "memcpy")) {
      std::printf("copy path (draw + fence wait): median %.3f ms, ratio %.2f (goal <= 1.5) %s\n", r->value, r->ratio,
                  r->ratio <= 1.5 ? "OK" : "OVER");
    }
    if (const auto r = m.ratio("copy half", "memcpy half")) {
      std::printf("copy path from a R16G16B16A16_FLOAT eye: median %.3f ms, ratio %.2f to a memcpy of its %zu bytes "
                  "(goal <= 3) %s\n",
                  r->value, r->ratio, 2 * kBytes, r->ratio <= 3.0 ? "OK" : "OVER");
    }
    if (const auto r = m.ratio("blended", "memcpy")) {
      std::printf("blended 1:1 (module alpha blend, linear at texel centres): median %.3f ms, ratio %.2f\n", r->value,
                  r->ratio);
    }
    if (const auto r = m.ratio("compositor", "memcpy")) {
      std::printf("compositor overlay (point, over alpha, right half of the display): median %.3f ms, ratio %.2f\n",
                  r->value, r->ratio);
    }
    if (const auto r = m.ratio("general", "memcpy")) {
      std::printf("general draw (linear, tinted, blended): median %.3f ms, ratio %.2f (goal <= 8) %s\n", r->value,
                  r->ratio, r->ratio <= 8.0 ? "OK" : "OVER");
    }
  }
  return 0;
}
