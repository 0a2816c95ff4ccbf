// Shader objects and input layouts. A shader blob is a descriptor naming one
// of the built-in programs (QuorShaderPrograms.h); an input layout records
// where in a vertex of input slot 0 the programs' five inputs lie.
#pragma once

#include <QuorShaderPrograms.h>

#include <cstdint>

#include "DeviceChild.h"

namespace QuorD3D11 {

template <typename Face, std::uint32_t Number>
class ProgramShader final : public DeviceChild<Face> {
 public:
  static constexpr GUID kIid = PrivateIid(Number);

  ProgramShader(Device& device, QuorShaderPrograms::Program program) : DeviceChild<Face>(device), program_(program) {}
  QuorShaderPrograms::Program program() const { return program_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<Face>(riid, this, ppvObject) ||
        AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) || AnswerAs<IUnknown>(riid, this, ppvObject)) {
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }

 private:
  QuorShaderPrograms::Program program_;
};

using VertexShader = ProgramShader<ID3D11VertexShader, 9>;
using PixelShader = ProgramShader<ID3D11PixelShader, 10>;

// The programs' vertex inputs, in this order.
enum VertexInput : std::uint32_t { Position = 0, TexCoord0, TexCoord1, TexCoord2, TexCoord3, VertexInputCount };

class InputLayout final : public DeviceChild<ID3D11InputLayout> {
 public:
  static constexpr GUID kIid = PrivateIid(11);
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  InputLayout(Device& device, const std::uint32_t (&offsets)[VertexInputCount]);
  // Byte offset of each input within a vertex of slot 0, kAbsent if the
  // layout does not provide it.
  const std::uint32_t (&offsets() const)[VertexInputCount] { return offsets_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;

 private:
  std::uint32_t offsets_[VertexInputCount];
};

// Checks the elements against the vertex program of `blob` as Direct3D checks
// them against a shader's input signature, and finds the inputs' offsets.
HRESULT ResolveInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* blob, SIZE_T blobSize,
                           std::uint32_t (&offsets)[VertexInputCount]);

}  // namespace QuorD3D11
