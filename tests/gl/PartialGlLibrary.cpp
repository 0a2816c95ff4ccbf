// A system OpenGL module with next to nothing in it: wglGetProcAddress
// reports glCreateShader only, and the module exports glGetError besides.
// quorFixtureLookups counts the questions wglGetProcAddress was asked.
#include <atomic>
#include <cstdint>

#if defined(_WIN32)
#define EXPORT extern "C" __declspec(dllexport)
#define GLAPI __stdcall
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#define GLAPI
#endif

namespace {

std::atomic<int> lookups{0};

unsigned GLAPI CreateShader(unsigned type) { return type == 0x8B31 ? 7u : 0u; }

}  // namespace

// The signature of the system's (windows.h's FARPROC is an INT_PTR function
// of no arguments), which the loader calls it with; windows.h itself is not
// included, since it declares the function as imported.
using GenericProc = std::intptr_t(GLAPI*)();

EXPORT GenericProc GLAPI wglGetProcAddress(const char* name) {
  ++lookups;
  const char wanted[] = "glCreateShader";
  for (int i = 0;; ++i) {
    if (name[i] != wanted[i]) return nullptr;
    if (name[i] == '\0') return reinterpret_cast<GenericProc>(reinterpret_cast<void*>(&CreateShader));
  }
}

EXPORT unsigned GLAPI glGetError() { return 0x0505; }

EXPORT int quorFixtureLookups() { return lookups.load(); }
