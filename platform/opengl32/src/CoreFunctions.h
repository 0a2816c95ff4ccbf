// The functions that opengl32 exports itself: OpenGL 1.1. wglGetProcAddress
// does not report them; GetProcAddress on the module finds them.
#pragma once

#include <string_view>

namespace QuorGl {

bool IsCoreFunction(std::string_view name) noexcept;

}  // namespace QuorGl
