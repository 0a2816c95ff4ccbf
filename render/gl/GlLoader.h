// The process-wide table of OpenGL and WGL entry points, resolved lazily
// from the system OpenGL module: first through its wglGetProcAddress, then
// through its own exports (the OpenGL 1.1 functions, which wglGetProcAddress
// does not report). Nothing is resolved at load; a pointer found is cached
// and never reset, a pointer not found is looked up again at the next call.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "common/platform/Text.h"
#include "render/gl/GlEntryPoints.h"

namespace Quor {

class GlLoader {
 public:
  enum class Entry : size_t {
#define QUOR_GL_ENTRY_ENUM(name, result, params, args) name,
    QUOR_GL_ENTRY_POINTS(QUOR_GL_ENTRY_ENUM)
#undef QUOR_GL_ENTRY_ENUM
        Count
  };

  // Loads the module at `path` (an absolute path: the search path is not
  // used). A module that does not load, or has no wglGetProcAddress, is
  // logged once at warning level and kept as none.
  explicit GlLoader(WStringView path);
  ~GlLoader() = default;
  GlLoader(const GlLoader&) = delete;
  GlLoader& operator=(const GlLoader&) = delete;

  // The loader of "C:\Windows\System32\opengl32.dll", made on first use.
  static GlLoader& Instance();

  // The entry point's address: "opengl lib doesn't exist" without a module,
  // "unable to find function" when neither lookup finds it.
  void* resolve(Entry entry);
  static const char* Name(Entry entry) noexcept;
  bool loaded() const noexcept { return module_ != nullptr; }

 private:
  using GetProcAddressFn = FARPROC(WINAPI*)(LPCSTR);

  HMODULE module_ = nullptr;
  GetProcAddressFn wglGetProcAddress_ = nullptr;
  // Two threads resolving one entry store the same value: no lock needed.
  std::atomic<void*> table_[static_cast<size_t>(Entry::Count)] = {};
};

// One wrapper per entry point, with its own parameters and result, through
// the process-wide loader.
namespace gl {
#define QUOR_GL_WRAPPER_DECL(name, result, params, args) result name params;
QUOR_GL_ENTRY_POINTS(QUOR_GL_WRAPPER_DECL)
#undef QUOR_GL_WRAPPER_DECL
}  // namespace gl

}  // namespace Quor
