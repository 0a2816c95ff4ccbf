// The command line of quor-host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "IUnityGraphics.h"

namespace QuorHost {

// Something the host does between two frames, on its script thread.
enum class HostAction { Shutdown, BeforeReset, AfterReset, Initialize, ResetState, DestroyResources };

struct ScheduledAction {
  uint64_t frame;  // done before this frame
  HostAction action;
};

struct HostOptions {
  std::string pluginPath;
  UnityGfxRenderer renderer = kUnityGfxRendererD3D11;
  bool probe = false;              // call every export once and stop
  std::vector<int32_t> layers{0};  // layer types, base 0 and overlay 65536
  std::optional<uint64_t> frames;  // stop after this many frames
  // Stop once this many frames were submitted: frames without a pose are
  // not, so a run that must end on shown frames counts these.
  std::optional<uint64_t> submittedFrames;
  std::optional<double> seconds;   // stop after this long
  std::vector<ScheduledAction> actions;
  bool quiet = false;              // no line per change of state
  uint64_t reportEvery = 0;        // a line with the render pose every N frames
  bool unload = true;              // false: leave the plug-in to its teardown at exit
};

// Parses argv; on a bad argument returns nothing and sets `error`. `help`
// is set for --help.
std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error, bool& help);

const char* HostUsage();
const char* ActionName(HostAction action);

}  // namespace QuorHost
