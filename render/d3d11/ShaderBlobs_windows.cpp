// Shader-model 4.0 bytecode compiled from shaders/*.hlsl at build time.
#include "render/d3d11/ShaderBlobs.h"

#include "QuorShaderBytecode.h"

namespace Quor {
namespace {

// Pastes the kind into both array names: Skybox gives kShaderBytecode_Skybox_VS and
// kShaderBytecode_Skybox_PS. sizeof yields the byte length because it is applied to the array
// itself; a pointer would give the pointer's size.
#define QUOR_SHADER_PAIR(kind)                                                   \
  ShaderBlobPair {                                                               \
    {kShaderBytecode_##kind##_VS, sizeof kShaderBytecode_##kind##_VS},           \
        {kShaderBytecode_##kind##_PS, sizeof kShaderBytecode_##kind##_PS}        \
  }

}  // namespace

ShaderBlobPair ShaderBlobsFor(Shader kind) noexcept {
  switch (kind) {
    case Shader::ChromaticAberration: return QUOR_SHADER_PAIR(ChromaticAberration);
    case Shader::Skybox: return QUOR_SHADER_PAIR(Skybox);
    case Shader::PureTexture: return QUOR_SHADER_PAIR(PureTexture);
    case Shader::PureColor: return QUOR_SHADER_PAIR(PureColor);
    case Shader::Text: return QUOR_SHADER_PAIR(Text);
    case Shader::Chaperone: return QUOR_SHADER_PAIR(Chaperone);
  }
  // Reached just by values outside the enum, as each case returns; the caller sees null data.
  return {};
}

}  // namespace Quor
