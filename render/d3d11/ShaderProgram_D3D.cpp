/*
 * Turns the blobs of one shader kind into Direct3D objects and binds them for drawing. The
 * constructor either makes the vertex shader, pixel shader and input layout or throws, and
 * setActive() then puts all three on a context.
 */
#include "render/d3d11/ShaderProgram_D3D.h"

#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"
#include "render/d3d11/ShaderBlobs.h"

namespace Quor {
namespace {

// POSITION, then the red, green and blue coordinate pairs, then the tenth
// float; all in slot 0, offsets appended.
const D3D11_INPUT_ELEMENT_DESC kVertexLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 2, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 3, DXGI_FORMAT_R32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

}  // namespace

ShaderProgram_D3D::ShaderProgram_D3D(const ComPtr<ID3D11Device>& device, Shader kind) {
  const ShaderBlobPair blobs = ShaderBlobsFor(kind);
  // Either blob missing is enough to stop, before any device call is made.
  if (blobs.vertex.data == nullptr || blobs.pixel.data == nullptr) (ThrowStream("Invalid shader: ") << kind).raise();
  HRESULT hr = device->CreateVertexShader(blobs.vertex.data, blobs.vertex.size, nullptr, vertexShader_.put());
  if (FAILED(hr)) (ThrowStream("Unable to create vertex shader: ") << HResultToString(hr)).raise();
  hr = device->CreatePixelShader(blobs.pixel.data, blobs.pixel.size, nullptr, pixelShader_.put());
  if (FAILED(hr)) ThrowStream(HResultToString(hr)).raise();
  // Direct3D checks the layout against the input signature in the vertex shader's bytecode, so the
  // vertex blob is passed again. The elements add up to 12 + 8 + 8 + 8 + 4 = 40 bytes.
  hr = device->CreateInputLayout(kVertexLayout, sizeof kVertexLayout / sizeof kVertexLayout[0], blobs.vertex.data,
                                 blobs.vertex.size, inputLayout_.put());
  // A success code without a layout object counts as a failure too.
  if (FAILED(hr) || !inputLayout_) (ThrowStream("Unable to create input layout: ") << HResultToString(hr)).raise();
}

void ShaderProgram_D3D::setActive(ID3D11DeviceContext* context) const {
  // Checked before the first call, so a throw leaves the context's bindings untouched.
  if (!vertexShader_ || !pixelShader_ || !inputLayout_) ThrowStream("SetActive on invalid shader").raise();
  context->VSSetShader(vertexShader_.get(), nullptr, 0);
  context->PSSetShader(pixelShader_.get(), nullptr, 0);
  context->IASetInputLayout(inputLayout_.get());
}

}  // namespace Quor
