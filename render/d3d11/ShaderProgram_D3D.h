// The shader objects of one kind: vertex shader, pixel shader and the input
// layout of the 40-byte vertex. Made once per backend and kind.
#pragma once

#include <d3d11.h>

#include "render/core/Shader.h"
#include "render/d3d11/ComPtr.h"

namespace Quor {

class ShaderProgram_D3D {
 public:
  // "Invalid shader: " + the printed kind for a kind without blobs.
  ShaderProgram_D3D(const ComPtr<ID3D11Device>& device, Shader kind);

  // "SetActive on invalid shader" unless all three objects exist.
  void setActive(ID3D11DeviceContext* context) const;

 private:
  ComPtr<ID3D11VertexShader> vertexShader_;
  ComPtr<ID3D11PixelShader> pixelShader_;
  ComPtr<ID3D11InputLayout> inputLayout_;
};

}  // namespace Quor
