// The rasteriser reached through the device as the module drives it:
// textures and views, shaders from the program descriptors, the module's
// vertex layout and constants, DrawIndexed, then a staging copy read back
// with Map.
#include <gtest/gtest.h>
#include <d3d11.h>

#include <cstring>
#include <vector>

#include "QuorShaderPrograms.h"
#include "tests/support/D3D11TestDevice.h"
#include "tests/support/ModuleDraw.h"

namespace {

using QuorShaderPrograms::Descriptor;
using QuorShaderPrograms::Program;
using QuorShaderPrograms::Stage;

// Owns one COM reference and releases it in the destructor. Copying is deleted because two owners
// of one pointer would release the same reference twice.
template <typename T>
struct Com {
  T* p = nullptr;
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p != nullptr) {
      p->Release();
    }
  }
  // Gives the creating calls the place to write their new pointer. What p already holds is not
  // released here, so a Com should still be null when it is passed this way.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  // Lends the pointer without adding a reference; the borrower must not release it or outlive this
  // object.
  operator T*() const { return p; }
};

// Side of the textures and the viewport in pixels. The test pattern stores x * 30 in a byte: 7 *
// 30 = 210 fits, but from a side of 10 on, 9 * 30 = 270 would wrap.
constexpr UINT kSize = 8;

// A test has to fill target and targetView itself before it calls DrawQuad or ReadBack, which use
// them without a check.
class RasterThroughDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with device
    // and context still null.
    ASSERT_TRUE(d3d.ok()) << d3d.error();
    device = d3d.device.get();
    context = d3d.context.get();
  }

  // Every buffer is created with its contents, which D3D11_USAGE_IMMUTABLE requires. The data must
  // hold at least `bytes` bytes, as no other length is passed along.
  void MakeBuffer(const void* data, UINT bytes, UINT bind, D3D11_USAGE usage, ID3D11Buffer** out) {
    D3D11_BUFFER_DESC desc{bytes, usage, bind, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
    ASSERT_EQ(device->CreateBuffer(&desc, &initial, out), S_OK);
  }

  // Binds program `program` with the module's five-element layout and draws
  // the module's full-target quad with colour `color`.
  void DrawQuad(Program program, const float color[4], ID3D11ShaderResourceView* view, ID3D11BlendState* blend) {
    const auto vsBlob = Descriptor(program, Stage::Vertex);
    const auto psBlob = Descriptor(program, Stage::Pixel);
    Com<ID3D11VertexShader> vs;
    Com<ID3D11PixelShader> ps;
    Com<ID3D11InputLayout> layout;
    ASSERT_EQ(device->CreateVertexShader(vsBlob.data(), vsBlob.size(), nullptr, &vs), S_OK);
    ASSERT_EQ(device->CreatePixelShader(psBlob.data(), psBlob.size(), nullptr, &ps), S_OK);
    ASSERT_EQ(device->CreateInputLayout(QuorTest::kModuleInputLayout, 5, vsBlob.data(), vsBlob.size(), &layout), S_OK);

    const auto vertices = QuorTest::ModuleQuad(0, 0, 1, 1);
    // Two 4x4 identity matrices, floats 0 to 31, leave the quad where its vertices put it. The
    // colour follows at float 32, byte 128, for 36 floats or 144 bytes in all, a multiple of 16 as
    // a constant buffer needs.
    float constants[36] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                           1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(constants + 32, color, 4 * sizeof(float));
    Com<ID3D11Buffer> vb;
    Com<ID3D11Buffer> ib;
    Com<ID3D11Buffer> cb;
    MakeBuffer(vertices.data(), sizeof vertices, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_IMMUTABLE, &vb);
    MakeBuffer(QuorTest::kModuleQuadIndices, sizeof QuorTest::kModuleQuadIndices, D3D11_BIND_INDEX_BUFFER,
               D3D11_USAGE_IMMUTABLE, &ib);
    MakeBuffer(constants, sizeof constants, D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DEFAULT, &cb);

    // Zero is no valid address mode or comparison function, so these are set although the texture
    // has no W axis and nothing is compared. Point filtering keeps the 1:1 copy exact.
    D3D11_SAMPLER_DESC samplerDesc{};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDesc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    // The largest float, so that the level of detail has no upper limit.
    samplerDesc.MaxLOD = 3.402823466e38f;
    Com<ID3D11SamplerState> sampler;
    ASSERT_EQ(device->CreateSamplerState(&samplerDesc, &sampler), S_OK);
    D3D11_RASTERIZER_DESC rasterDesc{};
    rasterDesc.FillMode = D3D11_FILL_SOLID;
    // Back faces are dropped and FrontCounterClockwise stays FALSE, so the quad only shows if its
    // indices run clockwise on screen.
    rasterDesc.CullMode = D3D11_CULL_BACK;
    Com<ID3D11RasterizerState> raster;
    ASSERT_EQ(device->CreateRasterizerState(&rasterDesc, &raster), S_OK);

    ID3D11RenderTargetView* rtv = targetView;
    context->OMSetRenderTargets(1, &rtv, nullptr);
    context->RSSetState(raster);
    const D3D11_VIEWPORT viewport{0, 0, static_cast<float>(kSize), static_cast<float>(kSize), 0, 0};
    context->RSSetViewports(1, &viewport);
    ID3D11Buffer* cbs[1] = {cb};
    context->VSSetConstantBuffers(0, 1, cbs);
    context->VSSetShader(vs, nullptr, 0);
    context->PSSetShader(ps, nullptr, 0);
    context->IASetInputLayout(layout);
    // A null blend state means the default one, which overwrites the target. The mask keeps all
    // samples enabled.
    context->OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
    // A null view is passed for the plain colour draw and empties slot 0, which still held the
    // texture of the draw before.
    context->PSSetShaderResources(0, 1, &view);
    ID3D11SamplerState* samplers[1] = {sampler};
    context->PSSetSamplers(0, 1, samplers);
    const UINT stride = sizeof(QuorTest::ModuleVertex);
    const UINT offset = 0;
    ID3D11Buffer* vbs[1] = {vb};
    context->IASetVertexBuffers(0, 1, vbs, &stride, &offset);
    // The index format must match the element type of kModuleQuadIndices, and the six indices
    // drawn below make two triangles.
    context->IASetIndexBuffer(ib, DXGI_FORMAT_R32_UINT, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->DrawIndexed(6, 0, 0);
  }

  // The target's pixels through a staging copy, byte by byte.
  std::vector<std::uint8_t> ReadBack() {
    const QuorTest::Pixels pixels = d3d.read(target.get());
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    // The caller then sees a size that differs from the texels it expects.
    if (!bytes.empty()) std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
  }

  // Members go in reverse order: the view, then the target, then the device that made them. The
  // raw device and context pointers are borrowed from d3d and not released.
  QuorTest::D3D11TestDevice d3d;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  Quor::ComPtr<ID3D11Texture2D> target;
  Com<ID3D11RenderTargetView> targetView;
};

TEST_F(RasterThroughDevice, TexturedQuadThenBlendedColourReadBackThroughStaging) {
  std::vector<std::uint8_t> texels(kSize * kSize * 4);
  for (UINT y = 0; y < kSize; ++y) {
    for (UINT x = 0; x < kSize; ++x) {
      std::uint8_t* p = &texels[(y * kSize + x) * 4];
      // Red grows with x and green with y, so a shifted, mirrored or transposed copy would differ
      // from the source.
      p[0] = static_cast<std::uint8_t>(x * 30);
      p[1] = static_cast<std::uint8_t>(y * 30);
      p[2] = 200;
      p[3] = 255;
    }
  }
  QuorTest::TextureOptions shaderRead;
  shaderRead.bind = D3D11_BIND_SHADER_RESOURCE;
  const auto host = d3d.texture(kSize, kSize, texels.data(), shaderRead);
  Com<ID3D11ShaderResourceView> hostView;
  ASSERT_EQ(device->CreateShaderResourceView(host.get(), nullptr, &hostView), S_OK);
  target = d3d.texture(kSize, kSize, nullptr);
  ASSERT_EQ(device->CreateRenderTargetView(target.get(), nullptr, &targetView), S_OK);

  // The copy: texels land 1:1; then the blue channel halved by the colour.
  const float white[4] = {1, 1, 1, 1};
  DrawQuad(Program::PureTexture, white, hostView, nullptr);
  // An ASSERT inside DrawQuad only leaves DrawQuad, so the test has to stop itself before it reads
  // a target that was not drawn.
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(ReadBack(), texels);
  const float halfBlue[4] = {1, 1, 0.5f, 1};
  DrawQuad(Program::PureTexture, halfBlue, hostView, nullptr);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::uint8_t> pixels = ReadBack();
  ASSERT_EQ(pixels.size(), texels.size());
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_EQ(pixels[i], texels[i]);
    // 200 * 0.5 is exactly 100, so no rounding tolerance is needed.
    EXPECT_EQ(pixels[i + 2], 100);
  }

  // The module's alpha blend state: colour over what is there by its alpha,
  // alpha the larger of the two.
  const D3D11_BLEND_DESC blendDesc = QuorTest::ModuleAlphaBlend();
  Com<ID3D11BlendState> blend;
  ASSERT_EQ(device->CreateBlendState(&blendDesc, &blend), S_OK);
  const float red[4] = {1, 0, 0, 0.25f};
  DrawQuad(Program::PureColor, red, nullptr, blend);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::uint8_t> blended = ReadBack();
  ASSERT_EQ(blended.size(), pixels.size());
  for (std::size_t i = 0; i < blended.size(); i += 4) {
    // The target still holds the half-blue copy, which is the background here. At x = 7 red gives
    // 255 * 0.25 + 210 * 0.75 = 221.25, and blue falls from 100 to 75; the tolerance of 1 covers
    // the rounding.
    EXPECT_NEAR(blended[i], 255 * 0.25 + pixels[i] * 0.75, 1.0);
    EXPECT_NEAR(blended[i + 1], pixels[i + 1] * 0.75, 1.0);
    EXPECT_NEAR(blended[i + 2], pixels[i + 2] * 0.75, 1.0);
    // The larger of the new alpha, about 64, and the 255 already there.
    EXPECT_EQ(blended[i + 3], 255);
  }
}

TEST_F(RasterThroughDevice, DescriptorsAreCheckedWhereTheyAreUsed) {
  const auto vs = Descriptor(Program::Text, Stage::Vertex);
  const auto ps = Descriptor(Program::Text, Stage::Pixel);
  Com<ID3D11VertexShader> vertex;
  Com<ID3D11PixelShader> pixel;
  // The wrong stage, a damaged magic and a short blob are refused.
  EXPECT_EQ(device->CreateVertexShader(ps.data(), ps.size(), nullptr, &vertex), E_INVALIDARG);
  EXPECT_EQ(device->CreatePixelShader(vs.data(), vs.size(), nullptr, &pixel), E_INVALIDARG);
  auto damaged = vs;
  // Flipping all eight bits changes the byte whatever its value was.
  damaged[0] ^= 0xFF;
  EXPECT_EQ(device->CreateVertexShader(damaged.data(), damaged.size(), nullptr, &vertex), E_INVALIDARG);
  EXPECT_EQ(device->CreateVertexShader(vs.data(), vs.size() - 1, nullptr, &vertex), E_INVALIDARG);
  EXPECT_EQ(vertex.p, nullptr);
  // The untouched descriptor passes through the same call, so the refusals above came from the
  // changes made to it.
  EXPECT_EQ(device->CreateVertexShader(vs.data(), vs.size(), nullptr, &vertex), S_OK);
  EXPECT_NE(vertex.p, nullptr);
}

}  // namespace
