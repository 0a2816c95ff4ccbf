// The entry-point loader on modules that lack what it needs: none at all, one
// without wglGetProcAddress, and one that has only some functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "common/platform/Text.h"
#include "render/gl/GlLoader.h"
#include "tests/gl/GlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"

namespace {

using Quor::GlLoader;
using QuorTest::ThrownText;

// The loader and LoadLibraryW both take wide paths, so each test converts its path here.
Quor::WString Wide(const std::filesystem::path& path) { return Quor::Utf8ToWide(path.string()); }

TEST(GlLoader, AModuleThatDoesNotLoadIsLoggedOnceAndFailsEveryCall) {
  const std::filesystem::path missing = QuorTest::ThisProgram().parent_path() / "no-such-opengl32.dll";
  QuorTest::LogCapture::instance().collect();
  GlLoader loader(Wide(missing));
  EXPECT_FALSE(loader.loaded());
  // Two rounds show that the failed load is remembered: each of the four resolve calls throws the
  // same text, yet the log ends up with one warning.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(ThrownText([&] { loader.resolve(GlLoader::Entry::glGetError); }), "opengl lib doesn't exist");
    EXPECT_EQ(ThrownText([&] { loader.resolve(GlLoader::Entry::wglCreateContext); }), "opengl lib doesn't exist");
  }
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Unable to load OpenGL module at " + missing.string() + ": ", 'W'),
            1);
}

TEST(GlLoader, AModuleWithoutWglGetProcAddressCountsAsMissing) {
  // Any module of the build that is not an OpenGL one.
  const std::filesystem::path other = QuorTest::BuiltLibrary("quor-test-partial-trace");
  if (!std::filesystem::exists(other)) GTEST_SKIP() << other << " not built";
  QuorTest::LogCapture::instance().collect();
  GlLoader loader(Wide(other));
  EXPECT_FALSE(loader.loaded());
  // A file that exists but lacks the function gives the same text as a file that is not there.
  EXPECT_EQ(ThrownText([&] { loader.resolve(GlLoader::Entry::glGetError); }), "opengl lib doesn't exist");
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Unable to load OpenGL module at " + other.string(), 'W'), 1);
}

TEST(GlLoader, EntriesComeFromWglGetProcAddressThenTheExportsAndMissingOnesFailEachTime) {
  const std::filesystem::path path = QuorTest::BuiltLibrary("quor-test-partial-gl");
  GlLoader loader(Wide(path));
  ASSERT_TRUE(loader.loaded());
  // Loading the same path again yields the module the loader already holds, so lookups() reads the
  // counter that the loader's own calls raise.
  HMODULE module = LoadLibraryW(Wide(path).c_str());
  ASSERT_NE(module, nullptr);
  auto lookups = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "quorFixtureLookups")));
  ASSERT_NE(lookups, nullptr);

  auto createShader = reinterpret_cast<unsigned(QUOR_GLAPI*)(unsigned)>(loader.resolve(GlLoader::Entry::glCreateShader));
  // The fixture returns 7 for 0x8B31 and 0 for other types, so a 7 shows that the right function
  // was found and its argument arrived.
  EXPECT_EQ(createShader(0x8B31), 7u);
  auto getError = reinterpret_cast<unsigned(QUOR_GLAPI*)()>(loader.resolve(GlLoader::Entry::glGetError));
  // The fixture's wglGetProcAddress returns null for this name, so the pointer can only be the
  // module's export.
  EXPECT_EQ(getError(), 0x0505u);

  // Found pointers are kept: asking again asks the module nothing.
  const int before = lookups();
  loader.resolve(GlLoader::Entry::glCreateShader);
  loader.resolve(GlLoader::Entry::glGetError);
  EXPECT_EQ(lookups(), before);

  // A missing one is looked for again at every call.
  for (int call = 1; call <= 3; ++call) {
    EXPECT_EQ(ThrownText([&] { loader.resolve(GlLoader::Entry::glFenceSync); }), "unable to find function");
    // A failed resolve asks wglGetProcAddress once, so the counts run before + 1, + 2, + 3; the
    // search of the exports does not touch the counter.
    EXPECT_EQ(lookups(), before + call);
  }
  FreeLibrary(module);
}

}  // namespace
