/*
 * Checks how command-line arguments become host options: one test covers accepted input and the
 * defaults, the other rejected input. Both go through Parse(), which returns an empty optional on
 * failure and can hand back the error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/host/HostOptions.h"

namespace {

using namespace QuorHost;

std::optional<HostOptions> Parse(std::vector<std::string> args, std::string* errorOut = nullptr) {
  std::string error;
  bool help = false;
  auto options = ParseHostOptions(args, error, help);
  if (errorOut) *errorOut = error;
  return options;
}

TEST(HostOptions, ReadsEveryOption) {
  auto options = Parse({"--plugin", "/x/lib.so", "--renderer", "null", "--layers", "base,overlay", "--frames", "12",
                        "--submitted-frames", "7", "--seconds", "2.5", "--at", "3:shutdown", "--at", "9:initialize", "--no-unload"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->pluginPath, "/x/lib.so");
  EXPECT_EQ(options->renderer, kUnityGfxRendererNull);
  // Layer names become numbers in the order given: base is 0 and overlay is 65536.
  EXPECT_EQ(options->layers, (std::vector<int32_t>{0, 65536}));
  EXPECT_EQ(options->frames, 12u);
  EXPECT_EQ(options->submittedFrames, 7u);
  EXPECT_EQ(options->seconds, 2.5);
  ASSERT_EQ(options->actions.size(), 2u);
  EXPECT_EQ(options->actions[0].frame, 3u);
  EXPECT_EQ(options->actions[0].action, HostAction::Shutdown);
  EXPECT_EQ(options->actions[1].action, HostAction::Initialize);
  EXPECT_FALSE(options->unload);

  // An empty argument list is valid input; both frame limits then stay unset rather than holding a
  // number.
  auto defaults = Parse({});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->renderer, kUnityGfxRendererD3D11);
  EXPECT_EQ(defaults->layers, std::vector<int32_t>{0});
  EXPECT_FALSE(defaults->frames);
  EXPECT_FALSE(defaults->submittedFrames);
  EXPECT_TRUE(defaults->unload);
}

// The rejected values include an empty item between two commas, zero, negative numbers and a
// number with trailing text: 12x must fail whole, not pass as 12.
TEST(HostOptions, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    // A part the error text must contain, not all of it, so the wording around it may change.
    const char* named;
  } cases[] = {
      {{"--renderer", "vulkan"}, "vulkan"},
      {{"--renderer"}, "--renderer needs a value"},
      {{"--layers", "base,,overlay"}, "unknown layer ''"},
      {{"--layers", "hud"}, "hud"},
      {{"--frames", "0"}, "'0'"},
      {{"--frames", "-3"}, "'-3'"},
      {{"--frames", "12x"}, "'12x'"},
      {{"--submitted-frames", "0"}, "--submitted-frames needs a whole number above 0, not '0'"},
      {{"--seconds", "soon"}, "'soon'"},
      {{"--seconds", "-1"}, "'-1'"},
      {{"--at", "5"}, "'5'"},
      {{"--at", "x:shutdown"}, "'x:shutdown'"},
      {{"--at", "5:explode"}, "'5:explode'"},
      {{"--bogus"}, "--bogus"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case keeps one case's message from satisfying the next.
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

}  // namespace
