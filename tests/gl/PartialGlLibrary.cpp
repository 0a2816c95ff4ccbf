// A system OpenGL module with next to nothing in it: wglGetProcAddress
// reports glCreateShader only, and the module exports glGetError besides.
// quorFixtureLookups counts the questions wglGetProcAddress was asked.
#include <windows.h>

#include <atomic>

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

// The signature of the system's: a generic function pointer back.
EXPORT FARPROC WINAPI wglGetProcAddress(LPCSTR name) {
  ++lookups;
  const char wanted[] = "glCreateShader";
  for (int i = 0;; ++i) {
    if (name[i] != wanted[i]) return nullptr;
    if (name[i] == '\0') return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CreateShader));
  }
}

EXPORT unsigned GLAPI glGetError() { return 0x0505; }

EXPORT int quorFixtureLookups() { return lookups.load(); }
