// Loading libraries and finding their exports.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <string_view>

#include "ModuleRegistry.h"
#include "PathTranslator.h"
#include "Win32Error.h"
#include "WideText.h"

using namespace QuorWin32;

namespace {

bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The directory of this library: the platform stand-ins are installed side by side.
std::string OwnDirectory() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnDirectory), &info) == 0 || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The POSIX file that a Win32 module name loads:
//  - opengl32.dll, bare or in C:\Windows\System32, is the OpenGL stand-in
//    libquor-opengl32.so beside this library (else found by the loader);
//  - a path that exists as given is loaded as it is;
//  - NAME.dll that does not exist loads NAME.so at the same translated place;
//  - a bare name is left to the loader's search.
std::string ModuleFile(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
  }
  if (lower == "opengl32.dll" || lower == "c:\\windows\\system32\\opengl32.dll") {
    std::string beside = OwnDirectory() + "/libquor-opengl32.so";
    return IsFile(beside) ? beside : "libquor-opengl32.so";
  }
  const bool bare = name.find('\\') == std::string::npos && name.find('/') == std::string::npos &&
                    name.find(':') == std::string::npos;
  std::string path = bare ? name : TranslatePath(name);
  if (bare || IsFile(path)) return path;
  if (EndsWithNoCase(path, ".dll")) {
    std::string so = path.substr(0, path.size() - 4) + ".so";
    if (IsFile(so)) return so;
  }
  return path;
}

std::string ExecutablePath() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) Fail(ERROR_GEN_FAILURE);
  return std::string(buffer, static_cast<size_t>(n));
}

// Whether `symbol`, found by dlsym in the scope of `module`, is the module's
// own: dlsym also searches a library's dependencies, where Windows looks in
// the module's export table only (so "malloc" is not an export of a DLL that
// uses it). The OpenGL stand-in is the exception: its GL functions live in
// the system's GL libraries, which it stands for, as the real opengl32.dll
// exports the core functions itself.
bool OwnExport(HMODULE module, void* symbol) {
  link_map* own = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 || !own) return false;
  const std::string_view name = own->l_name ? own->l_name : "";
  if (name == "libquor-opengl32.so" || name.ends_with("/libquor-opengl32.so")) return true;
  Dl_info info;
  link_map* found = nullptr;
  if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0 || !found) return false;
  return found == own;
}

}  // namespace

extern "C" {

WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  return Guarded<HMODULE>(nullptr, [&]() -> HMODULE {
    if (!lpLibFileName) Fail(ERROR_INVALID_PARAMETER);
    std::string name = NameToUtf8(lpLibFileName);
    if (name.empty()) Fail(ERROR_MOD_NOT_FOUND);
    return ModuleRegistry::instance().load(ModuleFile(name));
  });
}

WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  return Guarded<HMODULE>(nullptr, [&]() -> HMODULE {
    if (!lpModuleName) return ModuleRegistry::instance().find(nullptr);
    std::string name = NameToUtf8(lpModuleName);
    if (name.empty()) Fail(ERROR_MOD_NOT_FOUND);
    return ModuleRegistry::instance().find(ModuleFile(name).c_str());
  });
}

WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  return Guarded<FARPROC>(nullptr, [&]() -> FARPROC {
    if (!ModuleRegistry::instance().known(hModule)) Fail(ERROR_INVALID_HANDLE);
    if (!lpProcName) Fail(ERROR_INVALID_PARAMETER);
    // Lookups by ordinal (a "name" below 0x10000) have no ELF counterpart.
    if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) Fail(ERROR_PROC_NOT_FOUND);
    ::dlerror();
    void* symbol = ::dlsym(hModule, lpProcName);
    if (!symbol || !OwnExport(hModule, symbol)) Fail(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
  });
}

WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!ModuleRegistry::instance().release(hLibModule)) Fail(ERROR_INVALID_HANDLE);
    return TRUE;
  });
}

// NULL: the executable's POSIX path; a module: the path its library was loaded from.
// A short buffer gets a truncated, terminated path, nSize and ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  return Guarded<DWORD>(0, [&]() -> DWORD {
    if (!lpFilename && nSize > 0) Fail(ERROR_INVALID_PARAMETER);
    std::string path;
    if (!hModule) {
      path = ExecutablePath();
    } else {
      if (!ModuleRegistry::instance().known(hModule)) Fail(ERROR_MOD_NOT_FOUND);
      link_map* map = nullptr;
      if (::dlinfo(hModule, RTLD_DI_LINKMAP, &map) != 0 || !map) Fail(ERROR_MOD_NOT_FOUND);
      path = map->l_name && map->l_name[0] ? std::string(map->l_name) : ExecutablePath();
    }
    auto wide = ToWide(path);
    if (!wide) Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (nSize == 0) Fail(ERROR_INSUFFICIENT_BUFFER);
    if (wide->size() + 1 > nSize) {
      std::memcpy(lpFilename, wide->data(), (nSize - 1) * sizeof(WCHAR));
      lpFilename[nSize - 1] = 0;
      SetError(ERROR_INSUFFICIENT_BUFFER);
      return nSize;
    }
    std::memcpy(lpFilename, wide->c_str(), (wide->size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(wide->size());
  });
}

}  // extern "C"
