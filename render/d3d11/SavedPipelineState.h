// The host's pipeline state on the immediate context, saved before the
// backend draws and set back after: every binding the backend's draws
// change, including the rasterizer state that each pass sets and, on a
// Direct3D 11.1 context, the ranges of the constant buffers. Scissor
// rectangles, depth-stencil state, stream-output targets and unordered-access
// views are left alone, since the backend never sets them.
#pragma once

#include <d3d11_1.h>

#include <array>
#include <memory>

#include "render/d3d11/ComPtr.h"

namespace Quor {

class SavedPipelineState {
 public:
  // Fails with E_FAIL's text without a context.
  static std::unique_ptr<SavedPipelineState> capture(const ComPtr<ID3D11DeviceContext>& context);
  // Releases every reference the capture took.
  ~SavedPipelineState();
  SavedPipelineState(const SavedPipelineState&) = delete;
  SavedPipelineState& operator=(const SavedPipelineState&) = delete;

  // Sets everything back (vertex buffers: slot 0 only, the slot the backend
  // binds). The references stay held until destruction.
  void restore() noexcept;

  static constexpr UINT kViewports = 16;
  static constexpr UINT kVertexBuffers = 32;
  static constexpr UINT kRenderTargets = 8;
  static constexpr UINT kClassInstances = 256;
  static constexpr UINT kConstantBuffers = 14;
  static constexpr UINT kShaderResources = 128;
  static constexpr UINT kSamplers = 16;

  // One of the six shader stages.
  struct StageState {
    ID3D11DeviceChild* shader = nullptr;
    std::array<ID3D11ClassInstance*, kClassInstances> instances{};
    UINT instanceCount = 0;
    std::array<ID3D11Buffer*, kConstantBuffers> constantBuffers{};
    // The ranges of a Direct3D 11.1 context: first constant and count, in
    // 16-byte constants; a whole buffer reads (0, 4096).
    std::array<UINT, kConstantBuffers> firstConstants{};
    std::array<UINT, kConstantBuffers> constantCounts{};
    std::array<ID3D11ShaderResourceView*, kShaderResources> resources{};
    std::array<ID3D11SamplerState*, kSamplers> samplers{};
  };
  enum Stage { Vertex, Hull, Domain, Geometry, Pixel, Compute, StageCount };

 private:
  explicit SavedPipelineState(ComPtr<ID3D11DeviceContext> context) : context_(std::move(context)) {}
  void captureStage(Stage stage);
  void restoreStage(Stage stage) noexcept;
  void restoreRanges(Stage stage) noexcept;
  void releaseAll() noexcept;

  ComPtr<ID3D11DeviceContext> context_;
  ComPtr<ID3D11DeviceContext1> context1_;  // null before Direct3D 11.1
  ID3D11RasterizerState* rasterizerState_ = nullptr;
  UINT viewportCount_ = 0;
  std::array<D3D11_VIEWPORT, kViewports> viewports_{};
  ID3D11InputLayout* inputLayout_ = nullptr;
  std::array<ID3D11Buffer*, kVertexBuffers> vertexBuffers_{};
  std::array<UINT, kVertexBuffers> strides_{};
  std::array<UINT, kVertexBuffers> offsets_{};
  ID3D11Buffer* indexBuffer_ = nullptr;
  DXGI_FORMAT indexFormat_ = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset_ = 0;
  D3D11_PRIMITIVE_TOPOLOGY topology_ = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  std::array<ID3D11RenderTargetView*, kRenderTargets> renderTargets_{};
  ID3D11DepthStencilView* depthStencil_ = nullptr;
  ID3D11BlendState* blendState_ = nullptr;
  FLOAT blendFactor_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  UINT sampleMask_ = 0xFFFFFFFFu;
  std::array<StageState, StageCount> stages_{};
};

}  // namespace Quor
