// Everything the immediate context has bound. Each binding is an owned
// reference, so a bound object lives at least as long as it stays bound.
#pragma once

#include <array>
#include <cstdint>

#include "ComRef.h"
#include "Interfaces.h"

namespace QuorD3D11 {

inline constexpr UINT kMaxClassInstances = 256;
inline constexpr UINT kUavSlots = D3D11_PS_CS_UAV_REGISTER_COUNT;

// What an 11.1 range getter reports for a buffer bound whole.
inline constexpr UINT kWholeBufferConstants = 4096;
using ConstantCounts = std::array<UINT, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT>;
constexpr ConstantCounts WholeBuffers() {
  ConstantCounts counts{};
  for (UINT& count : counts) count = kWholeBufferConstants;
  return counts;
}

template <typename Shader>
struct StageState {
  ComRef<Shader> shader;
  std::array<ComRef<ID3D11ClassInstance>, kMaxClassInstances> classInstances;
  UINT classInstanceCount = 0;
  std::array<ComRef<ID3D11Buffer>, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> constantBuffers;
  // The range of each bound buffer, in 16-byte constants.
  std::array<UINT, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> firstConstants{};
  ConstantCounts constantCounts = WholeBuffers();
  std::array<ComRef<ID3D11ShaderResourceView>, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> resources;
  std::array<ComRef<ID3D11SamplerState>, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT> samplers;
};

struct PipelineState {
  // Input assembler
  ComRef<ID3D11InputLayout> inputLayout;
  std::array<ComRef<ID3D11Buffer>, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers;
  std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> strides{};
  std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> offsets{};
  ComRef<ID3D11Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  std::uint32_t topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;  // as given, any value

  // Shader stages
  StageState<ID3D11VertexShader> vs;
  StageState<ID3D11HullShader> hs;
  StageState<ID3D11DomainShader> ds;
  StageState<ID3D11GeometryShader> gs;
  StageState<ID3D11PixelShader> ps;
  StageState<ID3D11ComputeShader> cs;
  std::array<ComRef<ID3D11UnorderedAccessView>, kUavSlots> csUavs;

  // Stream output
  std::array<ComRef<ID3D11Buffer>, D3D11_SO_BUFFER_SLOT_COUNT> soTargets;
  std::array<UINT, D3D11_SO_BUFFER_SLOT_COUNT> soOffsets{};

  // Rasterizer
  ComRef<ID3D11RasterizerState> rasterizerState;
  std::array<D3D11_VIEWPORT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> viewports{};
  UINT viewportCount = 0;
  std::array<RECT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> scissors{};
  UINT scissorCount = 0;

  // Output merger
  std::array<ComRef<ID3D11RenderTargetView>, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> renderTargets;
  ComRef<ID3D11DepthStencilView> depthStencilView;
  std::array<ComRef<ID3D11UnorderedAccessView>, kUavSlots> omUavs;
  ComRef<ID3D11BlendState> blendState;
  std::array<FLOAT, 4> blendFactor{1.0f, 1.0f, 1.0f, 1.0f};
  UINT sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
  ComRef<ID3D11DepthStencilState> depthStencilState;
  UINT stencilRef = 0;

  // Predication
  ComRef<ID3D11Predicate> predicate;
  BOOL predicateValue = FALSE;
};

}  // namespace QuorD3D11
