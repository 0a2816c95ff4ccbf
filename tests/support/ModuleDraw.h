// How the module draws an eye through Direct3D 11, restated for tests and
// benchmarks that drive a device as the module does: its quad, laid out as
// its backend lays it out (a position, one texture coordinate pair for each
// colour channel and a weight, 40 bytes a vertex), and its alpha blend
// state. Header only: the benchmarks use it too.
#pragma once

#include <d3d11.h>

#include <array>
#include <cstdint>

namespace QuorTest {

struct ModuleVertex {
  float position[3];
  float texcoord[3][2];
  float weight;
};
static_assert(sizeof(ModuleVertex) == 40, "the module's vertex stride");

inline constexpr D3D11_INPUT_ELEMENT_DESC kModuleInputLayout[5] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 2, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 3, DXGI_FORMAT_R32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// Two triangles over the corners in ModuleQuad's order.
inline constexpr std::uint32_t kModuleQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// The quad over the whole target at depth 0 and weight 1, every channel
// sampling (u0, v0) at the top left corner and (u1, v1) at the bottom right.
// Corners: bottom left, top left, top right, bottom right.
inline std::array<ModuleVertex, 4> ModuleQuad(float u0, float v0, float u1, float v1) {
  const float corners[4][4] = {{-1, -1, u0, v1}, {-1, 1, u0, v0}, {1, 1, u1, v0}, {1, -1, u1, v1}};
  std::array<ModuleVertex, 4> vertices{};
  for (int i = 0; i < 4; ++i) {
    vertices[i] = ModuleVertex{{corners[i][0], corners[i][1], 0}, {}, 1.0f};
    for (auto& pair : vertices[i].texcoord) {
      pair[0] = corners[i][2];
      pair[1] = corners[i][3];
    }
  }
  return vertices;
}

// The module's alpha blending: colour over what is there by its alpha, alpha
// the larger of the two.
inline D3D11_BLEND_DESC ModuleAlphaBlend() {
  D3D11_BLEND_DESC desc{};
  D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
  rt.BlendEnable = TRUE;
  rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
  rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  rt.BlendOp = D3D11_BLEND_OP_ADD;
  rt.SrcBlendAlpha = D3D11_BLEND_ONE;
  rt.DestBlendAlpha = D3D11_BLEND_ONE;
  rt.BlendOpAlpha = D3D11_BLEND_OP_MAX;
  rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  return desc;
}

}  // namespace QuorTest
