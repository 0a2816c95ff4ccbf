// The frame loop of quor-gl-host: one base layer, both eyes drawn with the
// test scene into OpenGL textures and submitted as Quor_GLTexture every
// frame on the thread whose context is current, the render pose waited for
// between frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QuorGlHost {

struct GlHostOptions {
  std::optional<uint64_t> frames;  // stop after this many frames
  std::optional<double> seconds;   // stop after this long
  double connectSeconds = 10.0;    // give up when the compositor has not answered by then
};

// Parses argv; on a bad argument returns nothing and sets `error`. `help`
// is set for --help.
std::optional<GlHostOptions> ParseGlHostOptions(const std::vector<std::string>& args, std::string& error, bool& help);
const char* GlHostUsage();

// Runs until the frames or the time are up or `stop` is set; the exit
// status of the program.
int RunGlHost(const GlHostOptions& options, const std::atomic<bool>& stop);

}  // namespace QuorGlHost
