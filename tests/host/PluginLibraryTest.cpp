// Loading the plug-in by path, as the engine does: a library that is not the
// plug-in is refused with a text naming what is wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tools/host/PluginLibrary.h"

namespace {

using QuorHost::PluginLibrary;

TEST(PluginLibrary, RefusesWhatIsNotThePlugin) {
  const auto notALibrary = QuorTest::DriveC() / "garbage.so";
  std::ofstream(notALibrary) << "not a shared object\n";
  struct Case {
    std::string path;
    const char* named;
  } cases[] = {
      {(QuorTest::DriveC() / "missing.so").string(), "missing.so"},
      {notALibrary.string(), "garbage.so"},
      // A real library without the plug-in's exports.
      {(QuorTest::BuildDir() / "lib" / "libquor-win32.so").string(), "plug-in export missing: UnityPluginLoad"},
  };
  for (const auto& c : cases) {
    try {
      PluginLibrary plugin(c.path);
      ADD_FAILURE() << c.path << " was loaded as the plug-in";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

}  // namespace
