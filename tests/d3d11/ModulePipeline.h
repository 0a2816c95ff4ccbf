// The module's PureTexture programs as its copy pass binds them: the vertex
// and pixel programs, its five-element input layout, and constants with
// identity transforms and colour white.
#pragma once

#include <QuorShaderPrograms.h>

#include "D3D11TestSupport.h"
#include "tests/support/ModuleDraw.h"

namespace QuorD3D11Test {

class ModulePipeline {
 public:
  explicit ModulePipeline(ID3D11Device* device) {
    using QuorShaderPrograms::Descriptor;
    using QuorShaderPrograms::Program;
    using QuorShaderPrograms::Stage;
    const auto vsBlob = Descriptor(Program::PureTexture, Stage::Vertex);
    const auto psBlob = Descriptor(Program::PureTexture, Stage::Pixel);
    EXPECT_EQ(device->CreateVertexShader(vsBlob.data(), vsBlob.size(), nullptr, vs_.put()), S_OK);
    EXPECT_EQ(device->CreatePixelShader(psBlob.data(), psBlob.size(), nullptr, ps_.put()), S_OK);
    EXPECT_EQ(device->CreateInputLayout(QuorTest::kModuleInputLayout, 5, vsBlob.data(), vsBlob.size(), layout_.put()),
              S_OK);
    float constants[36] = {};
    for (int i = 0; i < 4; ++i) constants[i * 5] = constants[16 + i * 5] = 1.0f;  // mvp, model
    for (int i = 32; i < 36; ++i) constants[i] = 1.0f;                             // colour
    const D3D11_BUFFER_DESC cbDesc{sizeof constants, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA cbData{constants, 0, 0};
    EXPECT_EQ(device->CreateBuffer(&cbDesc, &cbData, cb_.put()), S_OK);
  }

  // Binds the programs, the layout and the constants, and the draw's input:
  // the module's vertices, 32-bit indices of a triangle list, and the
  // texture it samples.
  void bind(ID3D11DeviceContext* c, ID3D11Buffer* vertices, ID3D11Buffer* indices, ID3D11ShaderResourceView* source,
            ID3D11SamplerState* sampler) const {
    ID3D11Buffer* cbs[1] = {cb_.get()};
    c->VSSetConstantBuffers(0, 1, cbs);
    c->VSSetShader(vs_.get(), nullptr, 0);
    c->PSSetShader(ps_.get(), nullptr, 0);
    c->IASetInputLayout(layout_.get());
    c->PSSetShaderResources(0, 1, &source);
    c->PSSetSamplers(0, 1, &sampler);
    const UINT stride = sizeof(QuorTest::ModuleVertex), offset = 0;
    c->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    c->IASetIndexBuffer(indices, DXGI_FORMAT_R32_UINT, 0);
    c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  }

 private:
  ComPtr<ID3D11VertexShader> vs_;
  ComPtr<ID3D11PixelShader> ps_;
  ComPtr<ID3D11InputLayout> layout_;
  ComPtr<ID3D11Buffer> cb_;
};

// A sampler as the module's passes make one: a filter and one address mode
// for all three axes, every level of detail.
inline ComPtr<ID3D11SamplerState> MakeSampler(ID3D11Device* device, D3D11_FILTER filter,
                                              D3D11_TEXTURE_ADDRESS_MODE address) {
  D3D11_SAMPLER_DESC s{};
  s.Filter = filter;
  s.AddressU = s.AddressV = s.AddressW = address;
  s.ComparisonFunc = D3D11_COMPARISON_NEVER;
  s.MaxLOD = D3D11_FLOAT32_MAX;
  ComPtr<ID3D11SamplerState> sampler;
  EXPECT_EQ(device->CreateSamplerState(&s, sampler.put()), S_OK);
  return sampler;
}

}  // namespace QuorD3D11Test
