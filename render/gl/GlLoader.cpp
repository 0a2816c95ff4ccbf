/*
 * Loads the system OpenGL module and turns entry points into callable functions. A gl:: wrapper
 * asks the one shared loader to resolve its entry, casts the address to the listed signature and
 * calls it. resolve() does the lookup on first use and afterwards reads the address from an atomic
 * table.
 */
#include "render/gl/GlLoader.h"

#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"

namespace Quor {
namespace {

#if defined(_WIN32)
#define QUOR_WIDE(text) L##text
#else
// Gives a char16_t literal, to match WCHAR where it is not wchar_t.
#define QUOR_WIDE(text) u##text
#endif

constexpr const WCHAR* kOpenGlModulePath = QUOR_WIDE("C:\\Windows\\System32\\opengl32.dll");

// Built from the same list as Entry, so an entry's value is the index of its name.
const char* const kNames[] = {
#define QUOR_GL_ENTRY_NAME(name, result, params, args) #name,
    QUOR_GL_ENTRY_POINTS(QUOR_GL_ENTRY_NAME)
#undef QUOR_GL_ENTRY_NAME
};
static_assert(sizeof kNames / sizeof kNames[0] == static_cast<size_t>(GlLoader::Entry::Count));

}  // namespace

GlLoader::GlLoader(WStringView path) {
  // LoadLibraryW needs a terminating null, which a view does not promise.
  const WString owned(path);
  HMODULE module = LoadLibraryW(owned.c_str());
  FARPROC getProc = module != nullptr ? GetProcAddress(module, "wglGetProcAddress") : nullptr;
  if (module == nullptr || getProc == nullptr) {
    // Read at once, before the text conversion or logging can overwrite the thread's last error.
    const DWORD error = GetLastError();
    std::string shown;
    try {
      shown = WideToUtf8(path);
    } catch (...) {
      shown = "(unprintable path)";
    }
    LogStream(LogLevel::Warning, "Unable to load OpenGL module at ") << shown << ": " << SystemErrorText(error);
    // Reached with a module that lacks the export. module_ stays null either way, which makes
    // resolve() throw.
    if (module != nullptr) FreeLibrary(module);
    return;
  }
  module_ = module;
  // FARPROC is the generic function pointer type; the address is that of
  // wglGetProcAddress, with its own signature.
  wglGetProcAddress_ = reinterpret_cast<GetProcAddressFn>(reinterpret_cast<void*>(getProc));
}

GlLoader& GlLoader::Instance() {
  // Never destroyed: a render thread may still draw while exit() runs the
  // static destructors, and the module stays loaded until the process ends.
  static GlLoader* loader = new GlLoader(kOpenGlModulePath);
  return *loader;
}

const char* GlLoader::Name(Entry entry) noexcept { return kNames[static_cast<size_t>(entry)]; }

void* GlLoader::resolve(Entry entry) {
  if (module_ == nullptr) ThrowStream("opengl lib doesn't exist").raise();
  std::atomic<void*>& slot = table_[static_cast<size_t>(entry)];
  void* address = slot.load(std::memory_order_acquire);
  if (address != nullptr) return address;
  const char* name = Name(entry);
  address = reinterpret_cast<void*>(wglGetProcAddress_(name));
  // This lookup also finds wglCreateContext and wglMakeCurrent before any context is current, when
  // wglGetProcAddress has nothing to report.
  if (address == nullptr) address = reinterpret_cast<void*>(GetProcAddress(module_, name));
  if (address == nullptr) ThrowStream("unable to find function").raise();
  // The release store pairs with the acquire load above, which lets later calls skip both lookups.
  slot.store(address, std::memory_order_release);
  return address;
}

namespace gl {
// The address is resolved before the call, so a wrapper can throw without having touched OpenGL.
// Callers that must not throw need their own catch.
#define QUOR_GL_WRAPPER_DEF(name, result, params, args)                                             \
  result name params {                                                                              \
    using Fn = result(QUOR_GLAPI*) params;                                                          \
    return reinterpret_cast<Fn>(GlLoader::Instance().resolve(GlLoader::Entry::name)) args;          \
  }
QUOR_GL_ENTRY_POINTS(QUOR_GL_WRAPPER_DEF)
#undef QUOR_GL_WRAPPER_DEF
}  // namespace gl

}  // namespace Quor
