/*
 * Builds the GLSL programs for each Shader kind in two variants, one for ordinary 2D textures and
 * one for rectangle textures. SourcesOf holds one text per stage, ShaderStageSource adapts it to
 * the variant, CompileStage compiles it, and BuildProgram links the stages and looks up the
 * uniforms. BuildPrograms returns the pair and DeletePrograms empties a cache of such pairs.
 * Everything except the text handling makes GL calls and needs a current context.
 */
#include "render/gl/GlProgram.h"

#include <vector>

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/gl/GlLoader.h"

namespace Quor {
namespace {

// Size of both buffers used to report a failed compile; longer text is cut off in the log.
constexpr gl::GLsizei kMaxShaderText = 130048;

// The attributes every vertex stage may use; bound before linking.
constexpr const char* kAttributes[] = {"pos", "texR", "texG", "texB", "alpha"};

const char* const kPositionOnly =
    "in vec3 pos;\n"
    "uniform mat4 uMvp;\n"
    "void main() {\n"
    "  gl_Position = uMvp * vec4(pos, 1.0);\n"
    "}\n";

// Both pointers refer to string literals, so copies of this struct need no ownership.
struct StageSources {
  const char* vertex;
  const char* fragment;
};

// The texts are templates: TEXRECT is a marker that ShaderStageSource has to replace before the
// text is valid GLSL. The switch has no default, and a value outside the enum falls through to the
// throw at the end.
StageSources SourcesOf(Shader kind) {
  switch (kind) {
    // Samples red, green and blue at separate coordinates, so each channel can be displaced on its
    // own. fAlpha scales the colour while the output alpha stays 1.0: a vertex alpha of 0.5 halves
    // the brightness rather than making the pixel translucent.
    case Shader::ChromaticAberration:
      return {"in vec3 pos;\n"
              "in vec2 texR;\n"
              "in vec2 texG;\n"
              "in vec2 texB;\n"
              "in float alpha;\n"
              "uniform mat4 uMvp;\n"
              "out vec2 fTexR;\n"
              "out vec2 fTexG;\n"
              "out vec2 fTexB;\n"
              "out float fAlpha;\n"
              "void main() {\n"
              "  gl_Position = uMvp * vec4(pos, 1.0);\n"
              "  fTexR = vec2(texR.x, 1.0 - texR.y) TEXRECT;\n"
              "  fTexG = vec2(texG.x, 1.0 - texG.y) TEXRECT;\n"
              "  fTexB = vec2(texB.x, 1.0 - texB.y) TEXRECT;\n"
              "  fAlpha = alpha;\n"
              "}\n",
              "uniform sampler2D tex;\n"
              "in vec2 fTexR;\n"
              "in vec2 fTexG;\n"
              "in vec2 fTexB;\n"
              "in float fAlpha;\n"
              "out vec4 color;\n"
              "void main() {\n"
              "  vec3 rgb = vec3(texture(tex, fTexR).r, texture(tex, fTexG).g, texture(tex, fTexB).b);\n"
              "  color = vec4(rgb * fAlpha, 1.0);\n"
              "}\n"};
    // The untransformed vertex position serves as the lookup direction into the cube map, so the
    // mesh has to be centred on the origin of its own space.
    case Shader::Skybox:
      return {"in vec3 pos;\n"
              "uniform mat4 uMvp;\n"
              "out vec3 texc;\n"
              "void main() {\n"
              "  gl_Position = uMvp * vec4(pos, 1.0);\n"
              "  texc = pos;\n"
              "}\n",
              "uniform samplerCube tex;\n"
              "in vec3 texc;\n"
              "out vec4 color;\n"
              "void main() {\n"
              "  color = texture(tex, texc);\n"
              "}\n"};
    // Both kinds use the same text. The vertical coordinate is flipped, so texR.y = 0 samples at
    // 1, and uColor multiplies the texel, with (1, 1, 1, 1) leaving it unchanged.
    case Shader::PureTexture:
    case Shader::Chaperone:
      return {"in vec3 pos;\n"
              "in vec2 texR;\n"
              "uniform mat4 uMvp;\n"
              "out vec2 fTexc;\n"
              "void main() {\n"
              "  gl_Position = uMvp * vec4(pos, 1.0);\n"
              "  fTexc = vec2(texR.x, 1.0 - texR.y) TEXRECT;\n"
              "}\n",
              "uniform sampler2D tex;\n"
              "uniform vec4 uColor;\n"
              "in vec2 fTexc;\n"
              "out vec4 color;\n"
              "void main() {\n"
              "  color = texture(tex, fTexc) * uColor;\n"
              "}\n"};
    case Shader::PureColor:
      return {kPositionOnly,
              "uniform vec4 uColor;\n"
              "out vec4 color;\n"
              "void main() {\n"
              "  color = uColor;\n"
              "}\n"};
    // The vertex colour travels in the spare texture coordinates: texG = (1, 0.5) and texB.x = 0
    // give the colour (1, 0.5, 0). The texture's red channel becomes the output alpha, so the
    // glyph shape shows only with blending on.
    case Shader::Text:
      return {"in vec3 pos;\n"
              "in vec2 texR;\n"
              "in vec2 texG;\n"
              "in vec2 texB;\n"
              "uniform mat4 uMvp;\n"
              "out vec2 fTexc;\n"
              "out vec3 fColor;\n"
              "void main() {\n"
              "  gl_Position = uMvp * vec4(pos, 1.0);\n"
              "  fTexc = vec2(texR.x, 1.0 - texR.y);\n"
              "  fColor = vec3(texG.x, texG.y, texB.x);\n"
              "}\n",
              "uniform sampler2D tex;\n"
              "in vec2 fTexc;\n"
              "in vec3 fColor;\n"
              "out vec4 color;\n"
              "void main() {\n"
              "  color = vec4(fColor, texture(tex, fTexc).r);\n"
              "}\n"};
  }
  (ThrowStream("Unknown shader: ") << ToString(kind)).raise();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text. "sampler2DRect" itself contains "sampler2D", so
  // resuming at `at` would match it again without end. `from` must not be empty, as an empty
  // string is found at every position.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

gl::GLuint CompileStage(gl::GLenum stage, const std::string& body) {
  // GLSL wants the version directive ahead of any declaration, so it is added here, after
  // ShaderStageSource may have put a uniform in front of the body.
  const std::string source = "#version 130\n" + body;
  const gl::GLuint shader = gl::glCreateShader(stage);
  const gl::GLchar* text = source.c_str();
  gl::glShaderSource(shader, 1, &text, nullptr);
  gl::glCompileShader(shader);
  gl::GLint status = 0;
  gl::glGetShaderiv(shader, gl::COMPILE_STATUS, &status);
  // 1 is GL_TRUE. On failure the source is read back from the driver and logged together with the
  // compiler's message.
  if (status != 1) {
    std::vector<gl::GLchar> readBack(kMaxShaderText, '\0');
    std::vector<gl::GLchar> log(kMaxShaderText, '\0');
    gl::GLsizei length = 0;
    gl::glGetShaderSource(shader, kMaxShaderText, &length, readBack.data());
    const std::string shown(readBack.data(), static_cast<size_t>(length > 0 ? length : 0));
    // Reset so that the source's length is not used for the log if the next call leaves it
    // unwritten.
    length = 0;
    gl::glGetShaderInfoLog(shader, kMaxShaderText, &length, log.data());
    LogStream(LogLevel::Error, shown) << "\n\n" << std::string(log.data(), static_cast<size_t>(length > 0 ? length : 0));
    // The caller never gets the name when this throws, so it has to be released here.
    gl::glDeleteShader(shader);
    ThrowStream("Unable to compile shader").raise();
  }
  return shader;
}

GlProgram BuildProgram(Shader kind, int variant) {
  const gl::GLuint vertex = CompileStage(gl::VERTEX_SHADER, ShaderStageSource(kind, variant, false));
  gl::GLuint fragment = 0;
  // If the fragment stage fails, CompileStage has freed only its own shader; the vertex shader is
  // still ours to delete.
  try {
    fragment = CompileStage(gl::FRAGMENT_SHADER, ShaderStageSource(kind, variant, true));
  } catch (...) {
    gl::glDeleteShader(vertex);
    throw;
  }
  GlProgram result;
  result.program = gl::glCreateProgram();
  gl::glAttachShader(result.program, vertex);
  gl::glAttachShader(result.program, fragment);
  // Fixes pos, texR, texG, texB and alpha at locations 0 to 4 in every program, so one vertex
  // layout fits them all. The bindings take effect at linking, and a name the stage does not
  // declare does no harm.
  for (gl::GLuint index = 0; index < 5; ++index) gl::glBindAttribLocation(result.program, index, kAttributes[index]);
  // Ties the fragment stages' `color` output to draw buffer 0; like the attributes, it has to come
  // before linking.
  gl::glBindFragDataLocation(result.program, 0, "color");
  gl::glLinkProgram(result.program);
  // The program keeps what it linked; the shader objects go with it.
  gl::glDeleteShader(vertex);
  gl::glDeleteShader(fragment);
  // A location is -1 when the linked program does not use that uniform, such as uColor in the
  // skybox. glUniform calls ignore -1, so a caller may set it regardless.
  result.mvpLocation = gl::glGetUniformLocation(result.program, "uMvp");
  result.texSizeLocation = gl::glGetUniformLocation(result.program, "uTexSize");
  result.colorLocation = gl::glGetUniformLocation(result.program, "uColor");
  return result;
}

}  // namespace

std::string ShaderStageSource(Shader kind, int variant, bool fragment) {
  const StageSources sources = SourcesOf(kind);
  std::string text = fragment ? sources.fragment : sources.vertex;
  // Rectangle textures are addressed in texels, not in 0 to 1, so the marker becomes a
  // multiplication by the size. With uTexSize (200, 100), texR (0.25, 0.25) is flipped to (0.25,
  // 0.75) and scaled to (50, 75).
  if (variant == kProgramVariantRectangle) {
    // Only the vertex stage scales coordinates, so only it declares the uniform.
    if (!fragment) text = "uniform vec2 uTexSize;\n" + text;
    ReplaceAll(text, "TEXRECT", "* uTexSize");
    ReplaceAll(text, "sampler2D", "sampler2DRect");
  } else {
    // The default variant keeps normalized coordinates, so the marker just disappears.
    ReplaceAll(text, "TEXRECT", "");
  }
  return text;
}

// Index 0 holds the default variant and index 1 the rectangle one. The result is all or nothing:
// if the second build throws, the first program is deleted before the exception goes on.
std::array<GlProgram, 2> BuildPrograms(Shader kind) {
  std::array<GlProgram, 2> programs;
  programs[0] = BuildProgram(kind, kProgramVariantDefault);
  try {
    programs[1] = BuildProgram(kind, kProgramVariantRectangle);
  } catch (...) {
    gl::glDeleteProgram(programs[0].program);
    throw;
  }
  return programs;
}

// Needs the context that owns the programs, or one sharing with it, to be current.
void DeletePrograms(GlProgramCache& cache) {
  for (auto& [kind, programs] : cache) {
    for (const GlProgram& program : programs) {
      // 0 marks a slot without a program.
      if (program.program != 0) gl::glDeleteProgram(program.program);
    }
  }
  // Drops the deleted names, so a second call finds nothing to delete.
  cache.clear();
}

}  // namespace Quor
