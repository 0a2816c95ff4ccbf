/*
 * Turns Direct3D input elements into the byte offsets at which the built-in vertex programs find
 * their inputs, and answers interface requests for the layouts that keep them. ResolveInputLayout
 * parses the shader blob, places each element in its slot, maps its semantic to an input through
 * InputOf, and at the end compares the inputs found with those ProgramInputs lists.
 */
#include "Shaders.h"

#include <strings.h>

#include "Formats.h"

namespace QuorD3D11 {
namespace {

using QuorShaderPrograms::Program;

// The inputs each vertex program reads (bit per VertexInput).
std::uint32_t ProgramInputs(Program program) {
  constexpr std::uint32_t p = 1u << Position, t0 = 1u << TexCoord0, t1 = 1u << TexCoord1, t2 = 1u << TexCoord2,
                          t3 = 1u << TexCoord3;
  switch (program) {
    case Program::ChromaticAberration:
      return p | t0 | t1 | t2 | t3;
    case Program::Skybox:
    case Program::PureColor:
      return p;
    case Program::PureTexture:
      return p | t0;
    case Program::Text:
    case Program::Chaperone:
      return p | t0 | t1 | t2;
  }
  return p;
}

// The input an element feeds, or VertexInputCount for one no program reads.
std::uint32_t InputOf(const D3D11_INPUT_ELEMENT_DESC& element) {
  // The number has to come in SemanticIndex: "TEXCOORD" with index 2 gives TexCoord2, while the
  // name "TEXCOORD2" matches nothing.
  if (strcasecmp(element.SemanticName, "POSITION") == 0) {
    return element.SemanticIndex == 0 ? Position : VertexInputCount;
  }
  if (strcasecmp(element.SemanticName, "TEXCOORD") == 0 && element.SemanticIndex <= 3) {
    return TexCoord0 + element.SemanticIndex;
  }
  return VertexInputCount;
}

}  // namespace

InputLayout::InputLayout(Device& device, const std::uint32_t (&offsets)[VertexInputCount]) : DeviceChild(device) {
  for (std::uint32_t i = 0; i < VertexInputCount; ++i) offsets_[i] = offsets[i];
}

HRESULT InputLayout::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11InputLayout>(riid, this, ppvObject) ||
      AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) || AnswerAs<IUnknown>(riid, this, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

HRESULT ResolveInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* blob, SIZE_T blobSize,
                           std::uint32_t (&offsets)[VertexInputCount]) {
  const auto parsed = QuorShaderPrograms::ParseDescriptor(blob, blobSize);
  if (!parsed || parsed->stage != QuorShaderPrograms::Stage::Vertex) return E_INVALIDARG;
  if (count > D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT || (count > 0 && elements == nullptr)) return E_INVALIDARG;
  // From here on a failure can leave the offsets partly filled, so they count only with S_OK.
  for (auto& offset : offsets) offset = InputLayout::kAbsent;
  std::uint32_t slotEnd[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  std::uint32_t provided = 0;
  for (UINT i = 0; i < count; ++i) {
    const D3D11_INPUT_ELEMENT_DESC& e = elements[i];
    const std::uint32_t bytes = VertexElementBytes(e.Format);
    if (e.SemanticName == nullptr || bytes == 0 || e.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT ||
        (Raw(e.InputSlotClass) != D3D11_INPUT_PER_VERTEX_DATA && Raw(e.InputSlotClass) != D3D11_INPUT_PER_INSTANCE_DATA)) {
      return E_INVALIDARG;
    }
    // An appended element starts where the previous one in its slot ended: after a 12-byte element
    // at 0, the next lies at 12.
    const std::uint32_t offset = e.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? slotEnd[e.InputSlot]
                                                                                      : e.AlignedByteOffset;
    // Subtracting from the limit avoids a wrap: offset 0xFFFFFFFC plus 4 bytes would come out as 0
    // and pass.
    if (offset % 4 != 0 || offset > 2048 - bytes) return E_INVALIDARG;
    slotEnd[e.InputSlot] = offset + bytes;
    const std::uint32_t input = InputOf(e);
    // Skipped only after slotEnd has moved, so an element no program reads still pushes later
    // appended ones along.
    if (input == VertexInputCount) continue;
    if (provided & (1u << input)) return E_INVALIDARG;  // the same semantic twice
    // An input fed from another slot or per instance counts as provided, though its offset stays
    // kAbsent.
    provided |= 1u << input;
    // The programs read per-vertex data of slot 0 only.
    if (e.InputSlot == 0 && Raw(e.InputSlotClass) == D3D11_INPUT_PER_VERTEX_DATA) offsets[input] = offset;
  }
  const std::uint32_t needed = ProgramInputs(parsed->program);
  if ((needed & provided) != needed) return E_INVALIDARG;  // the program reads an input nobody feeds
  return S_OK;
}

}  // namespace QuorD3D11
