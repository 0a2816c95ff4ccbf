// The OpenGL and WGL types and values the module uses. The module links no
// OpenGL library and includes no OpenGL header: every call goes through the
// entry-point table of GlLoader. The values are the registry's; the names
// drop the GL_ prefix so that a file may include a system OpenGL header too
// (whose names are macros). Two names differ more, as windows.h has macros
// of their plain names: ERROR_NONE is GL_NO_ERROR, SYNC_WAIT_FAILED is
// GL_WAIT_FAILED.
#pragma once

#include <cstddef>
#include <cstdint>

// The handle types of wingdi.h, declared the way windows.h declares them, so
// the same type results whether or not windows.h has declared them already.
struct HDC__;
struct HGLRC__;

namespace Quor::gl {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLuint64 = uint64_t;
using GLsizeiptr = std::ptrdiff_t;
struct SyncObject;
using GLsync = SyncObject*;
using WglDc = HDC__*;
using WglContext = HGLRC__*;
using WglHandle = void*;

#if defined(_WIN32)
#define QUOR_GLAPI __stdcall
#else
#define QUOR_GLAPI
#endif

using DebugProc = void(QUOR_GLAPI*)(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                    const GLchar* message, const void* userParam);

inline constexpr GLenum ERROR_NONE = 0;
inline constexpr GLenum INVALID_ENUM = 0x0500;
inline constexpr GLenum INVALID_VALUE = 0x0501;
inline constexpr GLenum INVALID_OPERATION = 0x0502;
inline constexpr GLenum OUT_OF_MEMORY = 0x0505;
inline constexpr GLenum INVALID_FRAMEBUFFER_OPERATION = 0x0506;

inline constexpr GLenum TEXTURE_2D = 0x0DE1;
inline constexpr GLenum TEXTURE_CUBE_MAP = 0x8513;
inline constexpr GLenum TEXTURE_CUBE_MAP_POSITIVE_X = 0x8515;
inline constexpr GLenum TEXTURE_RECTANGLE = 0x84F5;
inline constexpr GLenum TEXTURE_BINDING_2D = 0x8069;
inline constexpr GLenum TEXTURE_BINDING_CUBE_MAP = 0x8514;
inline constexpr GLenum TEXTURE_BINDING_RECTANGLE = 0x84F6;
inline constexpr GLenum TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum TEXTURE_WRAP_R = 0x8072;
inline constexpr GLenum TEXTURE_WIDTH = 0x1000;
inline constexpr GLenum TEXTURE_HEIGHT = 0x1001;
inline constexpr GLenum NEAREST = 0x2600;
inline constexpr GLenum LINEAR = 0x2601;
inline constexpr GLenum CLAMP_TO_EDGE = 0x812F;

inline constexpr GLenum BLEND = 0x0BE2;
inline constexpr GLenum CULL_FACE = 0x0B44;
inline constexpr GLenum SCISSOR_TEST = 0x0C11;
inline constexpr GLenum BLEND_DST = 0x0BE0;
inline constexpr GLenum BLEND_SRC = 0x0BE1;
inline constexpr GLenum SRC_ALPHA = 0x0302;
inline constexpr GLenum ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum VERSION = 0x1F02;
inline constexpr GLenum EXTENSIONS = 0x1F03;
inline constexpr GLenum NUM_EXTENSIONS = 0x821D;
inline constexpr GLenum VIEWPORT = 0x0BA2;
inline constexpr GLenum CURRENT_PROGRAM = 0x8B8D;
inline constexpr GLenum VERTEX_ARRAY_BINDING = 0x85B5;
inline constexpr GLenum FRAMEBUFFER_BINDING = 0x8CA6;

inline constexpr GLenum FRAMEBUFFER = 0x8D40;
inline constexpr GLenum COLOR_ATTACHMENT0 = 0x8CE0;
inline constexpr GLenum FRAMEBUFFER_COMPLETE = 0x8CD5;
inline constexpr GLbitfield COLOR_BUFFER_BIT = 0x00004000;

inline constexpr GLenum RED = 0x1903;
inline constexpr GLenum RGB = 0x1907;
inline constexpr GLenum RGBA = 0x1908;
inline constexpr GLenum UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum UNSIGNED_INT = 0x1405;
inline constexpr GLenum FLOAT = 0x1406;
inline constexpr GLenum UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum COMPRESSED_RGB_S3TC_DXT1_EXT = 0x83F0;

inline constexpr GLenum VERTEX_SHADER = 0x8B31;
inline constexpr GLenum FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum COMPILE_STATUS = 0x8B81;
inline constexpr GLenum ARRAY_BUFFER = 0x8892;
inline constexpr GLenum ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr GLenum ARRAY_BUFFER_BINDING = 0x8894;
inline constexpr GLenum STATIC_DRAW = 0x88E4;
inline constexpr GLenum TRIANGLES = 0x0004;

inline constexpr GLenum SYNC_GPU_COMMANDS_COMPLETE = 0x9117;
inline constexpr GLbitfield SYNC_FLUSH_COMMANDS_BIT = 0x00000001;
inline constexpr GLenum ALREADY_SIGNALED = 0x911A;
inline constexpr GLenum TIMEOUT_EXPIRED = 0x911B;
inline constexpr GLenum CONDITION_SATISFIED = 0x911C;
inline constexpr GLenum SYNC_WAIT_FAILED = 0x911D;

inline constexpr GLenum DEBUG_OUTPUT = 0x92E0;
inline constexpr GLenum DEBUG_OUTPUT_SYNCHRONOUS = 0x8242;
inline constexpr GLenum DEBUG_SEVERITY_HIGH = 0x9146;
inline constexpr GLenum DEBUG_SEVERITY_MEDIUM = 0x9147;
inline constexpr GLenum DEBUG_SEVERITY_LOW = 0x9148;
inline constexpr GLenum DEBUG_SEVERITY_NOTIFICATION = 0x826B;

// WGL_NV_DX_interop2
inline constexpr GLenum ACCESS_READ_ONLY_NV = 0x0000;
inline constexpr GLenum ACCESS_READ_WRITE_NV = 0x0001;
inline constexpr GLenum ACCESS_WRITE_DISCARD_NV = 0x0002;

}  // namespace Quor::gl
