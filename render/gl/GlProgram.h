// The GLSL 1.30 programs of the shader kinds, each in two variants: 0 for
// 2D (and cube) textures, 1 for rectangle textures, whose coordinates are
// in texels (scaled by uTexSize).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "render/core/Shader.h"
#include "render/gl/GlDefs.h"

namespace Quor {

inline constexpr int kProgramVariantDefault = 0;
inline constexpr int kProgramVariantRectangle = 1;

struct GlProgram {
  gl::GLuint program = 0;
  gl::GLint mvpLocation = -1;
  gl::GLint texSizeLocation = -1;
  gl::GLint colorLocation = -1;
};

// A kind's two linked programs, made on first use and shared by the
// backend's entities.
using GlProgramCache = std::map<Shader, std::array<GlProgram, 2>>;

// The source text of one stage ("#version 130\n" not yet in front); "Unknown
// shader: " + the printed kind for a kind above 5.
std::string ShaderStageSource(Shader kind, int variant, bool fragment);

// Compiles and links both variants of the kind (on the current context).
// "Unable to compile shader" after logging the source and the info log.
std::array<GlProgram, 2> BuildPrograms(Shader kind);

// Deletes the cache's programs (on the current context) and empties it.
void DeletePrograms(GlProgramCache& cache);

}  // namespace Quor
