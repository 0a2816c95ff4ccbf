// The module's own OpenGL values against the system's OpenGL headers.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#if __has_include(<GL/wglext.h>)
#include <GL/wglext.h>
#endif

#include "render/gl/GlDefs.h"

namespace {

namespace gl = Quor::gl;

// Each comparison is a static_assert, so a wrong value stops this test from compiling instead of
// failing at run time. It also requires every gl:: value used here to be a constant expression. No
// GL context or driver is needed.
TEST(GlDefs, ValuesAreThoseOfTheSystemHeaders) {
  // glGetError returns these values; ERROR_NONE is the module's spelling of GL_NO_ERROR, which is
  // zero.
  static_assert(gl::ERROR_NONE == GL_NO_ERROR && gl::INVALID_ENUM == GL_INVALID_ENUM &&
                gl::INVALID_VALUE == GL_INVALID_VALUE && gl::INVALID_OPERATION == GL_INVALID_OPERATION &&
                gl::OUT_OF_MEMORY == GL_OUT_OF_MEMORY &&
                gl::INVALID_FRAMEBUFFER_OPERATION == GL_INVALID_FRAMEBUFFER_OPERATION);
  // The six cube faces are consecutive, in the order +X, -X, +Y, -Y, +Z, -Z. Checking the first
  // face and first + 5 against negative Z covers both ends of the range, so a face can be reached
  // by adding an index from 0 to 5. The BINDING values are for querying what is bound and differ
  // from the targets passed to glBindTexture.
  static_assert(gl::TEXTURE_2D == GL_TEXTURE_2D && gl::TEXTURE_CUBE_MAP == GL_TEXTURE_CUBE_MAP &&
                gl::TEXTURE_CUBE_MAP_POSITIVE_X == GL_TEXTURE_CUBE_MAP_POSITIVE_X &&
                gl::TEXTURE_CUBE_MAP_POSITIVE_X + 5 == GL_TEXTURE_CUBE_MAP_NEGATIVE_Z &&
                gl::TEXTURE_RECTANGLE == GL_TEXTURE_RECTANGLE && gl::TEXTURE_BINDING_2D == GL_TEXTURE_BINDING_2D &&
                gl::TEXTURE_BINDING_CUBE_MAP == GL_TEXTURE_BINDING_CUBE_MAP &&
                gl::TEXTURE_BINDING_RECTANGLE == GL_TEXTURE_BINDING_RECTANGLE);
  static_assert(gl::TEXTURE_MAG_FILTER == GL_TEXTURE_MAG_FILTER && gl::TEXTURE_MIN_FILTER == GL_TEXTURE_MIN_FILTER &&
                gl::TEXTURE_WRAP_S == GL_TEXTURE_WRAP_S && gl::TEXTURE_WRAP_T == GL_TEXTURE_WRAP_T &&
                gl::TEXTURE_WRAP_R == GL_TEXTURE_WRAP_R && gl::TEXTURE_WIDTH == GL_TEXTURE_WIDTH &&
                gl::TEXTURE_HEIGHT == GL_TEXTURE_HEIGHT && gl::NEAREST == GL_NEAREST && gl::LINEAR == GL_LINEAR &&
                gl::CLAMP_TO_EDGE == GL_CLAMP_TO_EDGE);
  static_assert(gl::CULL_FACE == GL_CULL_FACE && gl::SCISSOR_TEST == GL_SCISSOR_TEST);
  // BLEND is the switch for glEnable, BLEND_SRC and BLEND_DST are queries for the current factors,
  // and SRC_ALPHA and ONE_MINUS_SRC_ALPHA are factors themselves.
  static_assert(gl::BLEND == GL_BLEND && gl::BLEND_SRC == GL_BLEND_SRC && gl::BLEND_DST == GL_BLEND_DST &&
                gl::SRC_ALPHA == GL_SRC_ALPHA && gl::ONE_MINUS_SRC_ALPHA == GL_ONE_MINUS_SRC_ALPHA &&
                gl::VERSION == GL_VERSION && gl::EXTENSIONS == GL_EXTENSIONS &&
                gl::NUM_EXTENSIONS == GL_NUM_EXTENSIONS && gl::VIEWPORT == GL_VIEWPORT &&
                gl::CURRENT_PROGRAM == GL_CURRENT_PROGRAM && gl::VERTEX_ARRAY_BINDING == GL_VERTEX_ARRAY_BINDING &&
                gl::FRAMEBUFFER_BINDING == GL_FRAMEBUFFER_BINDING);
  // The DXT1 format comes from an extension, so its system value is found in glext.h and not in
  // the core gl.h.
  static_assert(gl::FRAMEBUFFER == GL_FRAMEBUFFER && gl::COLOR_ATTACHMENT0 == GL_COLOR_ATTACHMENT0 &&
                gl::FRAMEBUFFER_COMPLETE == GL_FRAMEBUFFER_COMPLETE && gl::COLOR_BUFFER_BIT == GL_COLOR_BUFFER_BIT &&
                gl::RED == GL_RED && gl::RGB == GL_RGB && gl::RGBA == GL_RGBA &&
                gl::UNSIGNED_BYTE == GL_UNSIGNED_BYTE && gl::UNSIGNED_INT == GL_UNSIGNED_INT &&
                gl::FLOAT == GL_FLOAT && gl::UNPACK_ALIGNMENT == GL_UNPACK_ALIGNMENT &&
                gl::COMPRESSED_RGB_S3TC_DXT1_EXT == GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
  static_assert(gl::VERTEX_SHADER == GL_VERTEX_SHADER && gl::FRAGMENT_SHADER == GL_FRAGMENT_SHADER &&
                gl::COMPILE_STATUS == GL_COMPILE_STATUS && gl::ARRAY_BUFFER == GL_ARRAY_BUFFER &&
                gl::ELEMENT_ARRAY_BUFFER == GL_ELEMENT_ARRAY_BUFFER &&
                gl::ARRAY_BUFFER_BINDING == GL_ARRAY_BUFFER_BINDING && gl::STATIC_DRAW == GL_STATIC_DRAW &&
                gl::TRIANGLES == GL_TRIANGLES);
  // The first two values go into glFenceSync and glClientWaitSync; the other four are the possible
  // results of the wait. SYNC_WAIT_FAILED is compared with GL_WAIT_FAILED, as the names differ
  // here.
  static_assert(gl::SYNC_GPU_COMMANDS_COMPLETE == GL_SYNC_GPU_COMMANDS_COMPLETE &&
                gl::SYNC_FLUSH_COMMANDS_BIT == GL_SYNC_FLUSH_COMMANDS_BIT &&
                gl::ALREADY_SIGNALED == GL_ALREADY_SIGNALED && gl::TIMEOUT_EXPIRED == GL_TIMEOUT_EXPIRED &&
                gl::CONDITION_SATISFIED == GL_CONDITION_SATISFIED && gl::SYNC_WAIT_FAILED == GL_WAIT_FAILED);
  static_assert(gl::DEBUG_OUTPUT == GL_DEBUG_OUTPUT && gl::DEBUG_OUTPUT_SYNCHRONOUS == GL_DEBUG_OUTPUT_SYNCHRONOUS &&
                gl::DEBUG_SEVERITY_HIGH == GL_DEBUG_SEVERITY_HIGH &&
                gl::DEBUG_SEVERITY_MEDIUM == GL_DEBUG_SEVERITY_MEDIUM &&
                gl::DEBUG_SEVERITY_LOW == GL_DEBUG_SEVERITY_LOW &&
                gl::DEBUG_SEVERITY_NOTIFICATION == GL_DEBUG_SEVERITY_NOTIFICATION);
#if defined(WGL_ACCESS_READ_WRITE_NV)
  // wglext.h is included only where it exists, so these three are compared only if its macro is
  // defined; elsewhere the test still builds without them.
  static_assert(gl::ACCESS_READ_ONLY_NV == WGL_ACCESS_READ_ONLY_NV &&
                gl::ACCESS_READ_WRITE_NV == WGL_ACCESS_READ_WRITE_NV &&
                gl::ACCESS_WRITE_DISCARD_NV == WGL_ACCESS_WRITE_DISCARD_NV);
#endif
  // Nothing is left to check once the code has compiled; this only records an explicit success for
  // the run.
  SUCCEED();
}

}  // namespace
