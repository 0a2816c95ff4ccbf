/*
 * Gives enumeration values a readable, fully qualified text. Each switch returns directly for the
 * values it names and has no default, so another number falls through to the line after it.
 */
#include <string>

#include "render/core/Shader.h"
#include "render/core/SharedTextureAccess.h"

namespace Quor {

std::string ToString(SharedTextureAccess value) {
  switch (value) {
    case SharedTextureAccess::None: return "Quor::SharedTextureAccess::None";
    case SharedTextureAccess::Read: return "Quor::SharedTextureAccess::Read";
    case SharedTextureAccess::Write: return "Quor::SharedTextureAccess::Write";
    case SharedTextureAccess::ReadWrite: return "Quor::SharedTextureAccess::ReadWrite";
  }
  // Reached by a number without a name above, as a cast can produce; it is printed in parentheses.
  return "Quor::SharedTextureAccess(" + std::to_string(static_cast<int32_t>(value)) + ")";
}

std::string ToString(Shader value) {
  switch (value) {
    case Shader::ChromaticAberration: return "Quor::Shader::ChromaticAberration";
    case Shader::Skybox: return "Quor::Shader::Skybox";
    case Shader::PureTexture: return "Quor::Shader::PureTexture";
    case Shader::PureColor: return "Quor::Shader::PureColor";
    case Shader::Text: return "Quor::Shader::Text";
    case Shader::Chaperone: return "Quor::Shader::Chaperone";
  }
  return "Quor::Shader(" + std::to_string(static_cast<int32_t>(value)) + ")";
}

}  // namespace Quor
