// The software device runs built-in programs: its blobs are descriptors
// naming them, with the kinds numbered as Quor::Shader.
#include <QuorShaderPrograms.h>

#include "render/d3d11/ShaderBlobs.h"

namespace Quor {
namespace {

using QuorShaderPrograms::Descriptor;
using QuorShaderPrograms::Program;
using QuorShaderPrograms::Stage;

// Compares numbers by name, so the build stops if a program and the shader kind of the same name
// get different values. It does not look at the order of the rows in kBlobs.
static_assert(static_cast<int>(Program::ChromaticAberration) == static_cast<int>(Shader::ChromaticAberration) &&
                  static_cast<int>(Program::Skybox) == static_cast<int>(Shader::Skybox) &&
                  static_cast<int>(Program::PureTexture) == static_cast<int>(Shader::PureTexture) &&
                  static_cast<int>(Program::PureColor) == static_cast<int>(Shader::PureColor) &&
                  static_cast<int>(Program::Text) == static_cast<int>(Shader::Text) &&
                  static_cast<int>(Program::Chaperone) == static_cast<int>(Shader::Chaperone),
              "the device's programs are numbered as the shader kinds");

// Rows must follow the numeric order of Shader, because ShaderBlobsFor() uses the kind as the row
// index; column 0 is the vertex stage and column 1 the pixel stage.
constexpr QuorShaderPrograms::DescriptorBytes kBlobs[kShaderKindCount][2] = {
    {Descriptor(Program::ChromaticAberration, Stage::Vertex), Descriptor(Program::ChromaticAberration, Stage::Pixel)},
    {Descriptor(Program::Skybox, Stage::Vertex), Descriptor(Program::Skybox, Stage::Pixel)},
    {Descriptor(Program::PureTexture, Stage::Vertex), Descriptor(Program::PureTexture, Stage::Pixel)},
    {Descriptor(Program::PureColor, Stage::Vertex), Descriptor(Program::PureColor, Stage::Pixel)},
    {Descriptor(Program::Text, Stage::Vertex), Descriptor(Program::Text, Stage::Pixel)},
    {Descriptor(Program::Chaperone, Stage::Vertex), Descriptor(Program::Chaperone, Stage::Pixel)},
};

}  // namespace

// The returned pointers refer to the static table, so they stay valid and the caller frees
// nothing.
ShaderBlobPair ShaderBlobsFor(Shader kind) noexcept {
  const int index = static_cast<int>(kind);
  // Also catches negative values cast to the enum. The null data returned here is what makes the
  // ShaderProgram_D3D constructor throw.
  if (index < 0 || index >= kShaderKindCount) return {};
  return ShaderBlobPair{{kBlobs[index][0].data(), kBlobs[index][0].size()},
                        {kBlobs[index][1].data(), kBlobs[index][1].size()}};
}

}  // namespace Quor
