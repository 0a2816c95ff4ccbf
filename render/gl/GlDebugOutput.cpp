/*
 * Turns on the driver's debug messages and writes them to the log. EnableGlDebugOutput registers
 * DebugCallback with the context that is current at the time; the driver then calls it with a
 * message, and DebugSeverityLevel picks the log level.
 */
#include "render/gl/GlDebugOutput.h"

#include <sstream>
#include <string>

#include "common/errors/CurrentExceptionText.h"
#include "render/gl/GlLoader.h"
#include "render/gl/GlTables.h"

namespace Quor {
namespace {

void QUOR_GLAPI DebugCallback(gl::GLenum source, gl::GLenum type, gl::GLuint id, gl::GLenum severity,
                              gl::GLsizei length, const gl::GLchar* message, const void* userParam) {
  try {
    const LogLevel level = DebugSeverityLevel(severity);
    std::ostringstream pointer;
    pointer << userParam;
    std::string text;
    if (message != nullptr) {
      // A negative length means the text ends at its null character; otherwise exactly `length`
      // characters are taken, so "abcdef" with length 3 gives "abc".
      text = length >= 0 ? std::string(message, static_cast<size_t>(length)) : std::string(message);
    }
    LogStream(level, "GL Debug(") << pointer.str() << ", " << source << ", " << type << ", " << id << "): " << text;
  } catch (...) {
    // Called from inside the driver: nothing may escape.
  }
}

}  // namespace

LogLevel DebugSeverityLevel(gl::GLenum severity) {
  switch (severity) {
    case gl::DEBUG_SEVERITY_HIGH: return LogLevel::Error;
    case gl::DEBUG_SEVERITY_MEDIUM: return LogLevel::Warning;
    case gl::DEBUG_SEVERITY_LOW:
    case gl::DEBUG_SEVERITY_NOTIFICATION: return LogLevel::Debug;
    default:
      LogStream(LogLevel::Error, "Uknown gl severity level: ") << severity;
      return LogLevel::Error;
  }
}

void EnableGlDebugOutput(std::string_view extensions, const void* userPointer) noexcept {
  try {
    // Checked first because glDebugMessageCallback may not resolve without the extension, and its
    // wrapper would then throw.
    if (!HasExtension(extensions, "GL_KHR_debug")) {
      LogStream(LogLevel::Debug, "Not enabling GL debug output because GL_KHR_debug is not supported");
      return;
    }
    gl::glEnable(gl::DEBUG_OUTPUT);
    // Makes the driver run the callback on the thread of the GL call that caused the message,
    // before that call returns, so log lines stay in step with the calls.
    gl::glEnable(gl::DEBUG_OUTPUT_SYNCHRONOUS);
    // The pointer comes back as userParam, which the callback prints but does not read through.
    gl::glDebugMessageCallback(&DebugCallback, userPointer);
    LogStream(LogLevel::Debug, "Enabled GL debug output");
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to enable gl debug output: ") << CurrentExceptionText();
  }
}

}  // namespace Quor
