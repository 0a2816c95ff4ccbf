// The longest time the host spent in each export of the plug-in and in each
// of its two render-thread callbacks: what a stalled export costs the engine.
#pragma once

#include <array>
#include <chrono>
#include <string>

namespace QuorHost {

enum class Call {
  UnityPluginLoad,
  UnityPluginUnload,
  DeviceEvent,
  destroyResources,
  resetState,
  isCompositorReady,
  getLayerForCreateInfo,
  getIdealLayerDimensions,
  setLeftEyeTexture,
  setRightEyeTexture,
  setPoseForSubmit,
  getLastPose,
  Submit,
  WaitForRenderPose,
  Count
};

const char* CallName(Call call);

// Each call kind is timed on one thread at a time: the host's two threads
// take turns frame by frame, so the table needs no lock of its own.
class CallTimes {
 public:
  using Clock = std::chrono::steady_clock;

  template <class F>
  decltype(auto) time(Call call, F&& body) {
    struct Timer {
      CallTimes& times;
      Call call;
      Clock::time_point start = Clock::now();
      ~Timer() { times.add(call, Clock::now() - start); }
    } timer{*this, call};
    return body();
  }

  void add(Call call, Clock::duration elapsed);
  // "name max ms, ..." for each call made at least once; empty if none was.
  std::string longest() const { return Format(total_); }
  // The same for the calls since the last takeRecent, and starts anew.
  std::string takeRecent();
  // The longest of `call` in ms, or a negative value if it was never made.
  double longestMs(Call call) const { return total_[static_cast<size_t>(call)]; }

 private:
  using Table = std::array<double, static_cast<size_t>(Call::Count)>;
  static Table Empty() {
    Table table{};
    table.fill(-1);
    return table;
  }
  static std::string Format(const Table& table);

  Table total_ = Empty();
  Table recent_ = Empty();
};

}  // namespace QuorHost
