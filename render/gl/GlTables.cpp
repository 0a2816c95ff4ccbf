/*
 * Maps the backend's small indices to GL constants through bounds-checked tables, and reads the
 * strings in which GL reports its version and extensions. The order of each table must match the
 * index constants in the header, since the position is the only link between them. A bad index
 * raises an error that names it.
 */
#include "render/gl/GlTables.h"

#include <charconv>

#include "common/errors/ThrowStream.h"

namespace Quor {
namespace {

// N comes from the array itself, so a table can grow without a separate count. The negative test
// comes first, as the cast would turn -1 into a huge number. Index 3 in a table of three fails
// with the text followed by 3.
template <size_t N>
gl::GLenum Lookup(const gl::GLenum (&table)[N], int32_t index, const char* failure) {
  if (index < 0 || static_cast<size_t>(index) >= N) (ThrowStream(failure) << index).raise();
  return table[index];
}

// The decimal value at the start of the text; 0 when it holds none, as the
// C library's conversion gives.
int LeadingNumber(std::string_view text) {
  // from_chars leaves the value untouched when it finds no number, so this 0 is the result in that
  // case.
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

gl::GLenum TextureTarget(int32_t type) {
  static constexpr gl::GLenum table[] = {gl::TEXTURE_2D, gl::TEXTURE_CUBE_MAP, gl::TEXTURE_RECTANGLE};
  return Lookup(table, type, "unknown texture type ");
}

// GL numbers the six faces consecutively as +X, -X, +Y, -Y, +Z, -Z, so face 3 is the negative Y
// one. Layers of a cube image have to come in that order.
gl::GLenum CubeFaceTarget(int32_t face) {
  static constexpr gl::GLenum table[] = {
      gl::TEXTURE_CUBE_MAP_POSITIVE_X,     gl::TEXTURE_CUBE_MAP_POSITIVE_X + 1, gl::TEXTURE_CUBE_MAP_POSITIVE_X + 2,
      gl::TEXTURE_CUBE_MAP_POSITIVE_X + 3, gl::TEXTURE_CUBE_MAP_POSITIVE_X + 4, gl::TEXTURE_CUBE_MAP_POSITIVE_X + 5};
  return Lookup(table, face, "unknown type ");
}

gl::GLenum TextureBindingQuery(int32_t type) {
  static constexpr gl::GLenum table[] = {gl::TEXTURE_BINDING_2D, gl::TEXTURE_BINDING_CUBE_MAP,
                                         gl::TEXTURE_BINDING_RECTANGLE};
  return Lookup(table, type, "unknown param type type ");
}

gl::GLenum TextureParameter(int32_t parameter) {
  static constexpr gl::GLenum table[] = {gl::TEXTURE_MAG_FILTER, gl::TEXTURE_MIN_FILTER, gl::TEXTURE_WRAP_R,
                                         gl::TEXTURE_WRAP_S, gl::TEXTURE_WRAP_T};
  return Lookup(table, parameter, "unknown texture type ");
}

gl::GLenum ParameterValue(int32_t value) {
  static constexpr gl::GLenum table[] = {gl::NEAREST, gl::LINEAR, gl::CLAMP_TO_EDGE};
  return Lookup(table, value, "unknown texture type ");
}

gl::GLenum Capability(int32_t capability) {
  static constexpr gl::GLenum table[] = {gl::BLEND};
  return Lookup(table, capability, "unknown enable key ");
}

gl::GLenum StringName(int32_t key) {
  static constexpr gl::GLenum table[] = {gl::EXTENSIONS, gl::VERSION};
  return Lookup(table, key, "unknown string key ");
}

std::string GlErrorName(gl::GLenum error) {
  switch (error) {
    case gl::ERROR_NONE: return "GL_NO_ERROR";
    case gl::INVALID_ENUM: return "GL_INVALID_ENUM";
    case gl::INVALID_VALUE: return "GL_INVALID_VALUE";
    case gl::INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case gl::OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case gl::INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return std::to_string(error);
  }
}

GlVersion ParseGlVersion(std::string_view version) {
  const size_t first = version.find('.');
  if (first == std::string_view::npos) ThrowStream("no first period").raise();
  // For "4.6.0 Vendor" the first period is at 1 and the end at 3, so the minor number is the one
  // character at 2, "6".
  const size_t end = version.find_first_of(" .", first + 1);
  if (end == std::string_view::npos) ThrowStream("no second period").raise();
  return GlVersion{LeadingNumber(version.substr(0, first)), LeadingNumber(version.substr(first + 1, end - first - 1))};
}

bool HasExtension(std::string_view list, std::string_view name) {
  // Two blanks in a row, or an empty list, give an empty word below, which an empty name would
  // match.
  if (name.empty()) return false;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == name) return true;
    // After the last word this is one past the list's size, which ends the loop. In "ab abc" the
    // words tried are "ab" at 0 and "abc" at 3, so a name that is merely a prefix of a word does
    // not match.
    start = end + 1;
  }
  return false;
}

}  // namespace Quor
