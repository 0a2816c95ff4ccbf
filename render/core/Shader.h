// The shader kinds an entity can be drawn with.
#pragma once

#include <cstdint>
#include <string>

namespace Quor {

enum class Shader : int32_t {
  ChromaticAberration = 0,
  Skybox = 1,
  PureTexture = 2,
  PureColor = 3,
  Text = 4,
  Chaperone = 5,
};
inline constexpr int32_t kShaderKindCount = 6;

// "Quor::Shader::PureTexture"; unknown values "Quor::Shader(7)".
std::string ToString(Shader value);

}  // namespace Quor
