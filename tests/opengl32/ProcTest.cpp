// Finding functions: the extensions string, wglGetProcAddress for what lies
// beyond OpenGL 1.1, and the module's own exports, loaded as the module
// loads opengl32.dll.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Opengl32TestSupport.h"

namespace {

// Splits at whitespace, so a lookup compares whole names and a longer extension that merely
// contains the name does not count.
std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// The OpenGL 1.1 functions, as the target's header declares them.
std::set<std::string> ReferenceCoreFunctions() {
  std::ifstream in(QUOR_MINGW_GL_HEADER);
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  // From "WINGDIAPI void APIENTRY glClear(GLbitfield mask);" this captures glClear. The part
  // between the two macros may not contain a semicolon, which keeps a match within one
  // declaration. A header that cannot be opened gives empty text and so an empty set.
  const std::regex declaration(R"(WINGDIAPI\s+[^;]*?APIENTRY\s+(gl\w+)\s*\()");
  std::set<std::string> names;
  for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
    names.insert((*it)[1]);
  return names;
}

TEST(Opengl32Lookup, TheExtensionsStringListsDxInterop2) {
  QuorTest::CurrentContext context;
  auto extensions = QuorTest::Proc<PFNWGLGETEXTENSIONSSTRINGEXTPROC>("wglGetExtensionsStringEXT");
  ASSERT_NE(extensions, nullptr);
  const auto words = Words(extensions());
  // Comparing against the set, with the full string printed on failure, shows what the driver did
  // list.
  EXPECT_TRUE(words.count("WGL_NV_DX_interop2")) << extensions();
  EXPECT_TRUE(words.count("WGL_EXT_extensions_string")) << extensions();
}

TEST(Opengl32Lookup, WglGetProcAddressReportsWhatLiesBeyondOpenGl11) {
  // Must stay above the CurrentContext: the same name is found as soon as a context is current.
  EXPECT_EQ(wglGetProcAddress("glCreateShader"), nullptr) << "no context is current";
  QuorTest::CurrentContext context;
  for (const char* name : {"glCreateShader", "glGenFramebuffers", "glGetStringi", "glFenceSync",
                           "glDebugMessageCallback", "glTextureSubImage2D", "wglDXOpenDeviceNV",
                           "wglDXCloseDeviceNV", "wglDXRegisterObjectNV", "wglDXUnregisterObjectNV",
                           "wglDXLockObjectsNV", "wglDXUnlockObjectsNV"})
    EXPECT_NE(wglGetProcAddress(name), nullptr) << name;
  // Names that must not be found even with a context: OpenGL 1.1 functions and wglCreateContext,
  // which are exports of the module, functions of another interface, and names that do not exist.
  for (const char* name : {"glClear", "glBindTexture", "glGetString", "glNoSuchFunction", "wglNoSuchFunction",
                           "wglCreateContext", "eglGetProcAddress", ""}) {
    SetLastError(0);
    EXPECT_EQ(wglGetProcAddress(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << name;
  }
  EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}

TEST(Opengl32Lookup, TheModuleExportsOpenGl11AndTheWglBasics) {
  HMODULE gl = LoadLibraryW(std::u16string(u"C:\\Windows\\System32\\opengl32.dll").c_str());
  ASSERT_NE(gl, nullptr) << GetLastError();
  const auto core = ReferenceCoreFunctions();
  // An empty list would let the loop below pass without checking anything, so the test is skipped
  // instead.
  if (core.empty()) GTEST_SKIP() << "no reference header at " << QUOR_MINGW_GL_HEADER;
  // Guards the pattern above: if it missed some declarations, those functions would silently go
  // unchecked.
  EXPECT_EQ(core.size(), 336u);
  // Without a context every wglGetProcAddress call returns null, and the null checks in the loop
  // would prove nothing.
  QuorTest::CurrentContext context;
  for (const auto& name : core) {
    // Each 1.1 function must be found in exactly one of two ways: as an export, and not through
    // wglGetProcAddress.
    EXPECT_NE(GetProcAddress(gl, name.c_str()), nullptr) << name;
    EXPECT_EQ(wglGetProcAddress(name.c_str()), nullptr) << name << " is a 1.1 function";
  }
  for (const char* name : {"wglCreateContext", "wglDeleteContext", "wglMakeCurrent", "wglGetCurrentContext",
                           "wglGetCurrentDC", "wglGetProcAddress"})
    EXPECT_NE(GetProcAddress(gl, name), nullptr) << name;
  // Extension functions are not exports.
  for (const char* name : {"wglGetExtensionsStringEXT", "wglDXOpenDeviceNV", "wglDXLockObjectsNV"})
    EXPECT_EQ(GetProcAddress(gl, name), nullptr) << name;
  EXPECT_TRUE(FreeLibrary(gl));
}

}  // namespace
