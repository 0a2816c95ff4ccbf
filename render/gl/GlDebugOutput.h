// The context's debug messages into the module's log, when the
// configuration asks for them (OPENGL_ENABLE_DEBUG_OUTPUT).
#pragma once

#include <string_view>

#include "common/logging/LogStream.h"
#include "render/gl/GlDefs.h"

namespace Quor {

// With "GL_KHR_debug" in the extension list: synchronous debug output to
// the log. Never throws: a failure is logged.
void EnableGlDebugOutput(std::string_view extensions, const void* userPointer) noexcept;

// The log level of a message's severity; an unknown one logs "Uknown gl
// severity level: " + value first and gives Error.
LogLevel DebugSeverityLevel(gl::GLenum severity);

}  // namespace Quor
