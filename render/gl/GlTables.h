// The small tables through which the backend names OpenGL values, the
// names of GL errors, and the parsing of the version and extension strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "render/gl/GlDefs.h"

namespace Quor {

// Texture types as the backend indexes them.
inline constexpr int32_t kTextureType2D = 0;
inline constexpr int32_t kTextureTypeCube = 1;
inline constexpr int32_t kTextureTypeRectangle = 2;
inline constexpr int32_t kTextureTypeCount = 3;

// Each fails with the text of its table followed by the index.
gl::GLenum TextureTarget(int32_t type);          // "unknown texture type "
gl::GLenum CubeFaceTarget(int32_t face);         // "unknown type "
gl::GLenum TextureBindingQuery(int32_t type);    // "unknown param type type "
gl::GLenum TextureParameter(int32_t parameter);  // "unknown texture type "
gl::GLenum ParameterValue(int32_t value);        // "unknown texture type "
gl::GLenum Capability(int32_t capability);       // "unknown enable key "
gl::GLenum StringName(int32_t key);              // "unknown string key "

inline constexpr int32_t kParamMagFilter = 0;
inline constexpr int32_t kParamMinFilter = 1;
inline constexpr int32_t kParamWrapR = 2;
inline constexpr int32_t kParamWrapS = 3;
inline constexpr int32_t kParamWrapT = 4;
inline constexpr int32_t kValueNearest = 0;
inline constexpr int32_t kValueLinear = 1;
inline constexpr int32_t kValueClampToEdge = 2;
inline constexpr int32_t kCapabilityBlend = 0;
inline constexpr int32_t kStringExtensions = 0;
inline constexpr int32_t kStringVersion = 1;

// "GL_INVALID_ENUM" and so on; other values in decimal.
std::string GlErrorName(gl::GLenum error);

struct GlVersion {
  int major = 0;
  int minor = 0;
};

// "4.6.0 Vendor" is 4.6, "3.3 Core" is 3.3. "no first period" without a '.';
// "no second period" when the minor number ends neither at a blank nor at a
// second '.'.
GlVersion ParseGlVersion(std::string_view version);

// Whether the blank-separated list holds the name as a whole word.
bool HasExtension(std::string_view list, std::string_view name);

}  // namespace Quor
